// A Location field beside #[from] is what Location::caller() returns, and there is one.
use std::panic::Location;
use torvane::Error;

#[derive(Debug, Error)]
#[error("x")]
pub struct Borrowed<'a> {
    #[from]
    source: std::io::Error,
    location: &'a Location<'a>,
}

#[derive(Debug, Error)]
pub enum ByValue {
    #[error("x")]
    Variant(#[from] std::io::Error, Location<'static>),
}

#[derive(Debug, Error)]
#[error("x")]
pub struct Two {
    #[from]
    source: std::io::Error,
    first: &'static Location<'static>,
    second: &'static std::panic::Location<'static>,
}

#[derive(Debug, Error)]
#[error("x")]
pub struct Extra {
    #[from]
    source: std::io::Error,
    location: &'static Location<'static>,
    extra: u8,
}

mod own {
    #[derive(Debug)]
    pub struct Location<'a>(pub &'a str);
}

#[derive(Debug, Error)]
#[error("x")]
pub struct OwnType {
    #[from]
    source: std::fmt::Error,
    location: &'static own::Location<'static>,
}
