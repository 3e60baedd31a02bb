//! Tokens that only survive the trip to the engine and back if the bridge keeps them
//! exactly: raw identifiers, non-ASCII identifiers, lifetimes, joint punctuation, raw
//! string literals, invisible groups from `macro_rules!` fragments, `$crate`, and groups
//! nested as deep as rustc itself compiles them.

use std::error::Error as _;
use std::io;
use torvane::Error;

#[derive(Debug, Error)]
#[error(r#"raw "quoted" {{braces}} \n"#)]
pub struct RawLiteral;

#[test]
fn raw_string_format_is_kept_byte_for_byte() {
    assert_eq!(RawLiteral.to_string(), r#"raw "quoted" {braces} \n"#);
}

#[derive(Debug, Error)]
#[error("generic")]
pub struct Generic<'a, T: ?Sized + 'a, const N: usize>
where
    T: std::fmt::Debug,
{
    r#type: &'a T,
    größe: [u8; N],
    #[source]
    r#match: ::std::io::Error,
}

#[test]
fn generics_lifetimes_raw_and_unicode_identifiers() {
    let value = "value";
    let e = Generic::<str, 2> {
        r#type: value,
        größe: [1, 2],
        r#match: io::Error::new(io::ErrorKind::Other, "inner"),
    };
    assert_eq!(e.to_string(), "generic");
    assert_eq!(e.source().unwrap().to_string(), "inner");
    assert_eq!((e.r#type, e.größe), ("value", [1, 2]));
}

/// `$source` reaches the derive as an invisible group around the type.
macro_rules! error_with_source {
    ($name:ident, $source:ty) => {
        #[derive(Debug, Error)]
        #[error("wrapped")]
        pub struct $name(#[from] $source);
    };
}

error_with_source!(FromFragment, io::Error);
error_with_source!(FromBoxFragment, Box<dyn std::error::Error + Send + Sync>);

#[test]
fn types_in_invisible_groups() {
    let e = FromFragment::from(io::Error::new(io::ErrorKind::Other, "io"));
    assert_eq!(e.source().unwrap().to_string(), "io");
    let e = FromBoxFragment::from(Box::<dyn std::error::Error + Send + Sync>::from("boxed"));
    assert_eq!(e.source().unwrap().to_string(), "boxed");
}

torvane_tests::error_with_crate_source!(CrateSource);

#[test]
fn dollar_crate_from_another_crate() {
    let e = CrateSource::with_thing();
    assert_eq!(e.to_string(), "wrapped thing");
    assert!(e.source().unwrap().downcast_ref::<torvane_tests::Thing>().is_some());
}

/// A derived type whose display argument is `stringify!` of `x` inside ten brackets per
/// `x` given.
macro_rules! deeply_nested_display {
    ([] $($arg:tt)*) => {
        #[derive(Debug, Error)]
        #[error("{}", stringify!($($arg)*))]
        pub struct DeeplyNested;
    };
    ([x $($count:tt)*] $($arg:tt)*) => {
        deeply_nested_display!([$($count)*] [[[[[[[[[[$($arg)*]]]]]]]]]]);
    };
    ($($count:ident)*) => {
        deeply_nested_display!([$($count)*] x);
    };
}

deeply_nested_display!(
    x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x
    x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x
    x x x x x x x x x x x x x x
);

#[test]
fn display_argument_nested_1100_groups_deep() {
    let text = DeeplyNested.to_string();
    assert_eq!(text, format!("{}x{}", "[".repeat(1100), "]".repeat(1100)));
}
