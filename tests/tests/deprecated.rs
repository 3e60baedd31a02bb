//! Deprecated error types, variants and fields in a crate that denies warnings: the
//! derived code names them, and like the built-in derives it may not warn for that. Only
//! the tests themselves, which construct them, allow the lint.
#![deny(warnings)]
#![cfg_attr(torvane_provide, feature(error_generic_member_access))]

use std::backtrace::Backtrace;
use std::error::Error as StdError;
use std::io;

use torvane::Error;

#[deprecated]
#[derive(Debug, Error)]
#[error("old {code}")]
pub struct OldStruct {
    code: u8,
    #[source]
    source: io::Error,
    backtrace: Backtrace,
}

#[deprecated]
#[derive(Debug, Error)]
#[error("old generic")]
pub struct OldGeneric<E> {
    #[from]
    source: E,
}

#[deprecated]
#[derive(Debug, Error)]
pub enum OldEnum {
    #[error("old variant {0}")]
    Code(u8),
    #[error(transparent)]
    Io(#[from] io::Error),
}

#[derive(Debug, Error)]
#[error("fields {code}")]
pub struct DeprecatedFields {
    #[deprecated]
    code: u8,
    #[deprecated]
    #[source]
    cause: io::Error,
    #[deprecated]
    #[backtrace]
    trace: Option<Backtrace>,
}

#[derive(Debug, Error)]
#[error(transparent)]
pub struct DeprecatedTransparent(#[deprecated] io::Error);

#[derive(Debug, Error)]
#[error("from")]
pub struct DeprecatedFrom {
    #[deprecated]
    #[from]
    source: io::Error,
    #[deprecated]
    backtrace: Backtrace,
}

#[derive(Debug, Error)]
pub enum DeprecatedVariants {
    #[deprecated]
    #[error("variant {code}")]
    Variant { code: u8 },
    #[error(transparent)]
    Transparent(#[deprecated] io::Error),
    #[error("from")]
    From(#[deprecated] #[from] std::fmt::Error),
    #[error("source")]
    Source {
        #[deprecated]
        source: io::Error,
        #[deprecated]
        backtrace: Backtrace,
    },
}

/// A deprecated type as a `#[from]` and transparent field: the item allows the lint, and
/// so must the `From` and error implementations derived beside it.
#[allow(deprecated)]
mod uses_deprecated_types {
    use super::{Error, OldEnum, OldStruct};

    #[derive(Debug, Error)]
    pub enum Wrapper {
        #[error(transparent)]
        Old(#[from] OldEnum),
        #[error("struct")]
        Struct(#[from] OldStruct),
    }
}

fn io_error() -> io::Error {
    io::Error::other("inner")
}

fn source_text(e: &dyn StdError) -> Option<String> {
    e.source().map(ToString::to_string)
}

#[test]
#[allow(deprecated)]
fn deprecated_items_behave() {
    let e = OldStruct { code: 7, source: io_error(), backtrace: Backtrace::capture() };
    assert_eq!((e.to_string(), source_text(&e)), ("old 7".into(), Some("inner".into())));
    let e = OldGeneric::from(io_error());
    assert_eq!((e.to_string(), source_text(&e)), ("old generic".into(), Some("inner".into())));
    assert_eq!(OldEnum::Code(3).to_string(), "old variant 3");
    assert_eq!(OldEnum::from(io_error()).to_string(), "inner");

    let e = DeprecatedFields { code: 1, cause: io_error(), trace: None };
    assert_eq!((e.to_string(), source_text(&e)), ("fields 1".into(), Some("inner".into())));
    let e = DeprecatedTransparent(io::Error::other(DeprecatedFrom::from(io_error())));
    assert_eq!((e.to_string(), source_text(&e)), ("from".into(), Some("inner".into())));
    assert_eq!(DeprecatedVariants::Variant { code: 2 }.to_string(), "variant 2");
    assert_eq!(DeprecatedVariants::Transparent(io_error()).to_string(), "inner");
    let e = DeprecatedVariants::from(std::fmt::Error);
    assert_eq!(source_text(&e), Some(std::fmt::Error.to_string()));
    let e = DeprecatedVariants::Source { source: io_error(), backtrace: Backtrace::capture() };
    assert_eq!(source_text(&e), Some("inner".into()));

    let e = uses_deprecated_types::Wrapper::from(OldEnum::Code(4));
    assert_eq!(e.to_string(), "old variant 4");
}

#[cfg(torvane_provide)]
#[test]
#[allow(deprecated)]
fn deprecated_backtraces_are_provided() {
    use std::error::request_ref;

    let e = DeprecatedFrom::from(io_error());
    assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), &e.backtrace));
    let e = DeprecatedFields { code: 1, cause: io_error(), trace: Some(Backtrace::capture()) };
    assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), e.trace.as_ref().unwrap()));
}
