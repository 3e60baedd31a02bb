//! Error types that `macro_rules!` builds from its caller's fragments: a lifetime, a type
//! or an identifier reach the derive as the caller wrote them, types and lifetimes maybe
//! in invisible groups, and every rule sees through the grouping.

use std::backtrace::Backtrace;
use std::error::Error as _;
use std::fmt;
use std::io;

use torvane::Error;

#[derive(Debug)]
pub struct Inner<'a>(&'a str);

impl fmt::Display for Inner<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.0)
    }
}

impl std::error::Error for Inner<'_> {}

/// `$l` is a lifetime fragment: `'static` is allowed in a source's type.
macro_rules! borrowed_source {
    ($name:ident, $l:lifetime) => {
        #[derive(Debug, Error)]
        #[error("outer")]
        pub struct $name {
            #[source]
            inner: Inner<$l>,
            note: &$l str,
        }
    };
}

borrowed_source!(StaticSource, 'static);

#[test]
fn lifetime_fragment_in_a_source_type() {
    let e = StaticSource { inner: Inner("inner"), note: "n" };
    assert_eq!(e.to_string(), "outer");
    assert_eq!(e.source().unwrap().to_string(), "inner");
    assert_eq!(e.note, "n");
}

/// `$field` names the field the message shows, `$source` and `$trace` are type fragments:
/// an optional source and a backtrace are recognised inside the fragment.
macro_rules! typed_error {
    ($name:ident, $field:ident, $source:ty, $trace:ty) => {
        #[derive(Debug, Error)]
        #[error("{} failed", .$field)]
        pub struct $name {
            $field: String,
            #[source]
            cause: $source,
            trace: $trace,
        }
    };
}

typed_error!(MaybeIo, step, Option<io::Error>, Backtrace);

#[test]
fn type_and_ident_fragments() {
    let none = MaybeIo { step: "read".into(), cause: None, trace: Backtrace::disabled() };
    assert_eq!(none.to_string(), "read failed");
    assert!(none.source().is_none());
    let some = MaybeIo {
        step: "write".into(),
        cause: Some(io::Error::new(io::ErrorKind::Other, "disk")),
        trace: Backtrace::disabled(),
    };
    assert_eq!(some.to_string(), "write failed");
    assert_eq!(some.source().unwrap().to_string(), "disk");
}

/// `$param` is the type parameter as a type fragment: the derive infers its bounds.
macro_rules! generic_from {
    ($name:ident, $param:ty) => {
        #[derive(Debug, Error)]
        #[error("wrapped: {0}")]
        pub struct $name<T>(#[from] $param);
    };
}

generic_from!(Wrapped, T);

#[test]
fn type_parameter_as_a_fragment() {
    let e = Wrapped::from(io::Error::new(io::ErrorKind::Other, "inner"));
    assert_eq!(e.to_string(), "wrapped: inner");
    assert_eq!(e.source().unwrap().to_string(), "inner");
}
