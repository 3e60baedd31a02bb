// Attributes in the wrong place or in combinations that make no sense.
use torvane::Error;

#[derive(Debug, Error)]
#[from]
#[error("x")]
pub struct FromOnItem;

#[derive(Debug, Error)]
#[error("x")]
#[error(transparent)]
pub struct Both(std::io::Error);

#[derive(Debug, Error)]
#[error(transparent)]
pub struct TwoFields(std::io::Error, u8);

#[derive(Debug, Error)]
#[error(transparent)]
pub struct TransparentSource(#[source] std::io::Error);

#[derive(Debug, Error)]
#[error("x")]
pub struct FromNotSource {
    #[source]
    a: std::io::Error,
    #[from]
    b: std::fmt::Error,
}

#[derive(Debug, Error)]
#[error("x")]
pub struct FromExtra {
    #[from]
    source: std::io::Error,
    extra: u8,
}

#[derive(Debug, Error)]
#[error("x")]
pub struct Borrowed<'a> {
    #[source]
    source: &'a std::io::Error,
}

#[derive(Debug, Error)]
#[error("x")]
pub struct DisplayOnField {
    #[error("y")]
    field: u8,
}
