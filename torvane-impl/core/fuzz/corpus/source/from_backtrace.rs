#[derive(Error, Debug)]
pub enum E {
    #[error("io")]
    Io(#[from] std::io::Error, std::backtrace::Backtrace),
    #[error("fmt")]
    Fmt { #[from] #[backtrace] source: std::fmt::Error },
}
