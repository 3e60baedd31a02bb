// Generated code that cannot type-check points at the attribute or field that asked for it.
use torvane::Error;

#[derive(Debug, Error)]
#[error("x")]
pub struct NotAnError {
    #[source]
    cause: String,
}

#[derive(Debug, Error)]
#[error("y")]
pub struct ByName {
    source: u8,
}

#[derive(Debug)]
pub struct NoDisplay;

#[derive(Debug, Error)]
#[error(transparent)]
pub struct Wrap(NoDisplay);

#[derive(Debug, Error)]
#[error("{} {:?}", .a, .b)]
pub struct Fmt { a: NoDisplay, b: u8 }
