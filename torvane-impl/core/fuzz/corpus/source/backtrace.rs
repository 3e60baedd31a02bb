use std::backtrace::Backtrace;

#[derive(Error, Debug)]
#[error("failed with code {code:#x}")]
pub struct Failed {
    code: u32,
    #[source]
    source: std::io::Error,
    #[backtrace]
    backtrace: Backtrace,
}
