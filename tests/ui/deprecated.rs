// A deprecated error type that the derive rejects gets the one error and no deprecation
// warning from the placeholder implementations; one that it accepts gets none either.
#![warn(deprecated)]
use torvane::Error;

#[deprecated]
#[derive(Debug, Error)]
#[error(transparent)]
pub struct Rejected(std::io::Error, u8);

#[deprecated]
#[derive(Debug, Error)]
#[error("fine")]
pub struct Accepted(#[from] std::io::Error);

#[deprecated]
pub struct OldItem;

// The user's own use of a deprecated item still warns.
pub fn user_code() -> OldItem {
    OldItem
}
