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
    From(
        #[deprecated]
        #[from]
        std::fmt::Error,
    ),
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

/// The same with the allowance on the item alone: the derived code warns no more than
/// the item does.
#[allow(deprecated)]
#[derive(Debug, Error)]
pub enum AllowsDeprecated {
    #[error(transparent)]
    Old(#[from] OldEnum),
    #[error("struct {0}")]
    Struct(#[source] OldStruct, u8),
}

#[expect(deprecated)]
#[derive(Debug, Error)]
#[error("generic")]
pub struct ExpectsDeprecated(#[from] OldGeneric<io::Error>);

fn io_error() -> io::Error {
    io::Error::other("inner")
}

/// The display of an error and of its source, if any.
fn describe(e: &dyn StdError) -> (String, Option<String>) {
    (e.to_string(), e.source().map(ToString::to_string))
}

#[test]
#[allow(deprecated)]
fn deprecated_items_behave() {
    let fmt_error = std::fmt::Error.to_string();
    let cases: Vec<(Box<dyn StdError>, &str, Option<&str>)> = vec![
        (
            Box::new(OldStruct { code: 7, source: io_error(), backtrace: Backtrace::capture() }),
            "old 7",
            Some("inner"),
        ),
        (Box::new(OldGeneric::from(io_error())), "old generic", Some("inner")),
        (Box::new(OldEnum::Code(3)), "old variant 3", None),
        (Box::new(OldEnum::from(io_error())), "inner", None),
        (
            Box::new(DeprecatedFields { code: 1, cause: io_error(), trace: None }),
            "fields 1",
            Some("inner"),
        ),
        (
            Box::new(DeprecatedTransparent(io::Error::other(DeprecatedFrom::from(io_error())))),
            "from",
            Some("inner"),
        ),
        (Box::new(DeprecatedVariants::Variant { code: 2 }), "variant 2", None),
        (Box::new(DeprecatedVariants::Transparent(io_error())), "inner", None),
        (Box::new(DeprecatedVariants::from(std::fmt::Error)), "from", Some(&fmt_error)),
        (
            Box::new(DeprecatedVariants::Source {
                source: io_error(),
                backtrace: Backtrace::capture(),
            }),
            "source",
            Some("inner"),
        ),
        (Box::new(uses_deprecated_types::Wrapper::from(OldEnum::Code(4))), "old variant 4", None),
        (Box::new(AllowsDeprecated::from(OldEnum::Code(5))), "old variant 5", None),
        (
            Box::new(ExpectsDeprecated::from(OldGeneric::from(io_error()))),
            "generic",
            Some("old generic"),
        ),
    ];
    for (e, display, source) in cases {
        assert_eq!(describe(&*e), (display.to_string(), source.map(str::to_string)), "{e:?}");
    }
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
