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

// The same when a macro's caller writes the fields or the attribute: the errors point at
// the caller's tokens.
macro_rules! error_struct {
    ($name:ident { $($fields:tt)* }) => {
        #[derive(Debug, Error)]
        #[error("m")]
        pub struct $name { $($fields)* }
    };
}
error_struct!(MacroNotAnError { #[source] cause: String });
error_struct!(MacroByName { source: u8 });

macro_rules! transparent_struct {
    ($name:ident, $attr:meta) => {
        #[derive(Debug, Error)]
        #[$attr]
        pub struct $name(NoDisplay);
    };
}
transparent_struct!(MacroWrap, error(transparent));
