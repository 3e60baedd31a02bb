#[derive(Error, Debug)]
pub enum E {
    #[error("{type} {r#type} {r_type} {0}", r_type = 1, _0 = 2)]
    Raw { r#type: u8, r_type: u8 },
    #[error("at {1}")]
    At(#[from] std::io::Error, &'static std::panic::Location<'static>),
    #[error("at {at}")]
    Named { #[from] source: std::fmt::Error, backtrace: Backtrace, at: &'static Location<'static> },
}
