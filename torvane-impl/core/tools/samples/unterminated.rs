// Text that is not Rust tokens: the lexer's error, with exit status 1.
#[derive(Debug, torvane::Error)]
#[error("unterminated)]
pub struct Unterminated;
