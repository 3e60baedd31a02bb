// Displays of macro-generated types whose literal or arguments the macro's caller writes:
// a field lacking the placeholder's trait is reported at the caller's literal, and a
// reference to no field at the caller's name.
use torvane::Error;

macro_rules! caller_literal {
    ($name:ident, $msg:literal) => {
        #[derive(Debug, Error)]
        #[error($msg)]
        pub struct $name {
            list: Vec<u8>,
        }
    };
}

macro_rules! caller_args {
    ($name:ident, $($args:tt)*) => {
        #[derive(Debug, Error)]
        #[error("{}", $($args)*)]
        pub struct $name {
            list: Vec<u8>,
        }
    };
}

caller_literal!(NotHex, "list {list:x}");
caller_literal!(NotDisplay, "list {list}");
caller_args!(NoSuchField, .missing);
caller_args!(ArgNotDisplay, .list);
