// A rejected item keeps a `From` for each type its `#[from]` fields convert from, so
// that `?` and `.into()` report nothing beyond the derive's one error, and the
// placeholders themselves warn about nothing.
#![deny(warnings)]

use std::io;
use std::num::ParseIntError;

use torvane::Error;

#[derive(Debug, Error)]
pub enum AppError {
    #[error("io")]
    Io(#[from] io::Error),
    #[error("parse")]
    Parse(#[from] ParseIntError),
    Other,
}

pub fn question_mark(text: &str) -> Result<u32, AppError> {
    let n: u32 = text.parse()?;
    std::fs::read("config")?;
    Ok(n)
}

pub fn into(e: io::Error) -> AppError {
    e.into()
}

// Two variants converting from one type keep one placeholder.
#[derive(Debug, Error)]
pub enum Twice {
    #[error("a")]
    A(#[from] io::Error),
    #[error("b")]
    B(#[from] io::Error),
}

pub fn twice() -> Result<(), Twice> {
    std::fs::read("config")?;
    Ok(())
}

// A generic struct with an optional source converts from the inner type.
#[derive(Debug, Error)]
#[error("wrapped")]
pub struct Wrapped<E: std::error::Error + 'static>
where
    E: Send,
{
    #[from]
    source: Option<E>,
    extra: u8,
}

pub fn wrapped(e: io::Error) -> Wrapped<io::Error> {
    Wrapped::from(e)
}
