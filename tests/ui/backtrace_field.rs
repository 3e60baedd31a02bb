// `#[backtrace]` on a field that neither is the source nor holds a backtrace: one error
// at the field's type, the same whether or not the compiler has `provide`.
use std::backtrace::Backtrace;

use torvane::Error;

#[derive(Debug, Error)]
#[error("x")]
pub struct Counter {
    #[backtrace]
    retries: u64,
}

#[derive(Debug, Error)]
#[error("x")]
pub struct Converted {
    #[from]
    source: std::io::Error,
    #[backtrace]
    trace: Option<u8>,
}

#[derive(Debug, Error)]
pub enum Variant {
    #[error("a")]
    A {
        #[source]
        inner: std::fmt::Error,
        #[backtrace]
        code: String,
    },
}

#[derive(Debug, Error)]
#[error("x")]
pub struct Many {
    #[backtrace]
    traces: Vec<Backtrace>,
}

pub fn uses(e: std::io::Error) -> Result<(), Converted> {
    Err(e)?
}
