// Malformed helper attributes: each item reports its one error, and the placeholder
// implementations keep `as_error` below free of follow-on errors.
use torvane::Error;

#[derive(Debug, Error)]
#[error]
pub struct NoArguments;

#[derive(Debug, Error)]
#[error = "x"]
pub struct NameValue;

#[derive(Debug, Error)]
#[error()]
pub struct Empty;

#[derive(Debug, Error)]
#[error(123)]
pub struct NotAString;

#[derive(Debug, Error)]
#[error(transparent, "x")]
pub struct AfterTransparent(std::io::Error);

#[derive(Debug, Error)]
#[error(transparent)]
#[error(transparent)]
pub struct TwiceTransparent(std::io::Error);

#[derive(Debug, Error)]
#[error("a")]
#[error("b")]
pub struct TwoDisplays;

#[derive(Debug, Error)]
#[error("x")]
pub struct SourceArgs {
    #[source(inner)]
    source: std::io::Error,
}

#[derive(Debug, Error)]
#[error("x")]
pub struct DuplicateBacktrace {
    #[backtrace]
    #[backtrace]
    trace: std::backtrace::Backtrace,
}

#[derive(Debug, Error)]
#[error("x")]
pub struct DuplicateFrom {
    #[from]
    #[from]
    source: std::io::Error,
}

#[derive(Debug, Error)]
#[error("{}", .0u8)]
pub struct SuffixedIndex(u8);

#[derive(Debug, Error)]
#[error("{}", .4294967296)]
pub struct HugeIndex(u8);

pub fn as_error(e: &TwoDisplays) -> &dyn std::error::Error {
    e
}
