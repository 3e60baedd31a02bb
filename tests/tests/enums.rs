//! Enum errors through rustc: per-variant display and sources, inherited and transparent
//! displays, one `From` per `#[from]` variant, and inferred bounds.

use std::error::Error as StdError;
use std::io;

use torvane::Error;

#[derive(Debug, Error)]
enum Config {
    #[error("cannot read {path}")]
    Read { path: std::path::PathBuf, source: io::Error },
    #[error("unknown key `{0}` on line {1}")]
    UnknownKey(String, usize),
    #[error(transparent)]
    Parse(#[from] std::num::ParseIntError),
    #[error("empty")]
    Empty,
}

#[derive(Debug, Error)]
#[error("request failed: {0:?}")]
enum Inherited {
    Timeout(u32),
    Refused(&'static str),
}

#[derive(Debug, Error)]
enum Generic<E> {
    #[error("wrapped")]
    Wrapped(#[source] E),
    #[error("maybe")]
    Maybe(#[source] Option<E>),
    #[error(transparent)]
    Through(E),
}

#[derive(Debug, Error)]
enum Empty {}

fn not_found() -> io::Error {
    io::Error::new(io::ErrorKind::NotFound, "no such file")
}

#[test]
fn display_and_source_per_variant() {
    let e = Config::Read { path: "/etc/a".into(), source: not_found() };
    assert_eq!(e.to_string(), "cannot read /etc/a");
    assert_eq!(e.source().unwrap().to_string(), "no such file");
    let e = Config::UnknownKey("colour".into(), 3);
    assert_eq!(e.to_string(), "unknown key `colour` on line 3");
    assert!(e.source().is_none());
    assert_eq!(Config::Empty.to_string(), "empty");
    assert!(Config::Empty.source().is_none());
}

#[test]
fn from_and_transparent() {
    fn parse(text: &str) -> Result<u8, Config> {
        Ok(text.parse::<u8>()?)
    }
    let e = parse("300").unwrap_err();
    assert_eq!(e.to_string(), "number too large to fit in target type");
    // Transparent: the inner error's own source, here none.
    assert!(e.source().is_none());
}

#[test]
fn inherited_display_is_expanded_per_variant() {
    assert_eq!(Inherited::Timeout(30).to_string(), "request failed: 30");
    assert_eq!(Inherited::Refused("x").to_string(), "request failed: \"x\"");
}

#[test]
fn generic_variants() {
    let e: Generic<io::Error> = Generic::Wrapped(not_found());
    assert_eq!(e.source().unwrap().to_string(), "no such file");
    assert!(Generic::<io::Error>::Maybe(None).source().is_none());
    assert!(Generic::Maybe(Some(not_found())).source().is_some());
    let e = Generic::Through(not_found());
    assert_eq!(e.to_string(), "no such file");
}

#[test]
fn empty_enum_is_an_error() {
    fn is_error<T: StdError>() {}
    is_error::<Empty>();
}
