// A format literal whose value rustc rejects: rustc's own error on the literal stands
// alone, with no error of the derive and none from the code it generates.
use torvane::Error;

#[derive(Debug, Error)]
#[error("bad \x80 {0}")]
pub struct OutOfRange(u8);

#[derive(Debug, Error)]
pub enum Variants {
    #[error("bad \u{D800} {code}")]
    Surrogate { code: u8 },
    #[error("fine {0}")]
    Fine(u8),
}

#[derive(Debug, Error)]
#[error("no placeholder \q")]
pub struct UnknownEscape;

#[derive(Debug, Error)]
#[error("bad \x80 {0:?} {1}")]
pub struct Generic<T>(T, u8);
