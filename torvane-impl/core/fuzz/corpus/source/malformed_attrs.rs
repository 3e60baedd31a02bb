#[derive(Error, Debug)]
#[error]
#[error = "x"]
#[error("a", "b")]
#[error(transparent, extra)]
pub enum Bad {
    #[source(x)]
    #[from = 1]
    A(#[backtrace] #[backtrace] u8),
    #[error(123)]
    B,
    #[error("{missing}")]
    C { present: u8 },
}
