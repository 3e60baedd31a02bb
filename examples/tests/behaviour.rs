//! What derived errors display and which sources they return, for every kind of item the
//! derive accepts except backtraces (`std::backtrace` needs Rust 1.65). The examples
//! crate builds with the minimum supported Rust version, so this also checks that the
//! generated code compiles, warning-free, with that compiler.
#![deny(warnings)]

use std::error::Error as StdError;
use std::fmt;
use std::io;
use std::num::ParseIntError;
use std::path::PathBuf;

use torvane::Error;

#[derive(Debug, Error)]
#[error("unit")]
struct Unit;

#[derive(Debug, Error)]
#[error("cannot open {path} as {mode:?} ({})", .path.exists())]
struct Open {
    path: PathBuf,
    mode: String,
    #[source]
    cause: io::Error,
}

#[derive(Debug, Error)]
#[error("pair {0} and {1}")]
struct Pair(u8, &'static str);

#[derive(Debug, Error)]
#[error("by name")]
struct ByName {
    source: ParseIntError,
}

#[derive(Debug, Error)]
#[error("maybe")]
struct Maybe {
    source: Option<io::Error>,
}

#[derive(Debug, Error)]
#[error("boxed")]
struct Boxed(#[source] Box<dyn StdError + Send + Sync>);

#[derive(Debug, Error)]
#[error("converted")]
struct Converted {
    #[from]
    source: ParseIntError,
}

#[derive(Debug, Error)]
#[error(transparent)]
struct Transparent(#[from] io::Error);

#[derive(Debug, Error)]
#[error("{value} failed")]
struct Generic<T, E> {
    value: T,
    source: E,
}

#[derive(Debug, Error)]
#[error("{name}: {counts:?}")]
struct Borrowed<'a, const N: usize>
where
    [u8; N]: Copy,
{
    name: &'a str,
    counts: [u8; N],
}

#[derive(Debug, Error)]
#[error("{type} {r#type} {r_type}")]
struct RawNames {
    r#type: u8,
    r_type: u8,
}

#[derive(Debug, Error)]
enum Variants {
    #[error("named {code:#x}")]
    Named { code: u32 },
    #[error("tuple {0}")]
    Tuple(#[from] ParseIntError),
    #[error(transparent)]
    Inner(io::Error),
    #[error("unit")]
    Unit,
}

#[derive(Debug, Error)]
#[error("enum-wide: {0}")]
enum EnumWide {
    First(u8),
    Second(u8),
}

#[derive(Debug, Error)]
enum OwnDisplay {
    Only(#[source] io::Error),
}

impl fmt::Display for OwnDisplay {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("written by hand")
    }
}

#[derive(Debug, Error)]
enum Located {
    #[error("bad number at {at}")]
    Number {
        #[from]
        source: ParseIntError,
        at: &'static std::panic::Location<'static>,
    },
}

fn parse_error() -> ParseIntError {
    "x".parse::<u8>().unwrap_err()
}

fn not_found() -> io::Error {
    io::Error::new(io::ErrorKind::NotFound, "not found")
}

/// The error's text and the text of each error in its chain of sources.
fn chain(error: &dyn StdError) -> Vec<String> {
    let mut texts = vec![error.to_string()];
    let mut source = error.source();
    while let Some(cause) = source {
        texts.push(cause.to_string());
        source = cause.source();
    }
    texts
}

#[test]
fn structs_display_and_chain() {
    let open =
        Open { path: PathBuf::from("/nonexistent/x.toml"), mode: "rw".into(), cause: not_found() };
    let generic = Generic { value: 7, source: Unit };
    let cases: Vec<(Box<dyn StdError>, &[&str])> = vec![
        (Box::new(Unit), &["unit"]),
        (Box::new(open), &["cannot open /nonexistent/x.toml as \"rw\" (false)", "not found"]),
        (Box::new(Pair(1, "two")), &["pair 1 and two"]),
        (Box::new(ByName { source: parse_error() }), &["by name", "invalid digit found in string"]),
        (Box::new(Maybe { source: None }), &["maybe"]),
        (Box::new(Maybe { source: Some(not_found()) }), &["maybe", "not found"]),
        (Box::new(Boxed(Box::new(not_found()))), &["boxed", "not found"]),
        (Box::new(Transparent(not_found())), &["not found"]),
        (Box::new(generic), &["7 failed", "unit"]),
        (Box::new(Borrowed { name: "n", counts: [1, 2] }), &["n: [1, 2]"]),
        (Box::new(RawNames { r#type: 1, r_type: 2 }), &["1 1 2"]),
    ];
    for (error, expected) in cases {
        assert_eq!(chain(&*error), expected.to_vec());
    }
}

#[test]
fn enums_display_and_chain() {
    let cases: Vec<(Box<dyn StdError>, &[&str])> = vec![
        (Box::new(Variants::Named { code: 255 }), &["named 0xff"]),
        (
            Box::new(Variants::Tuple(parse_error())),
            &["tuple invalid digit found in string", "invalid digit found in string"],
        ),
        (Box::new(Variants::Inner(not_found())), &["not found"]),
        (Box::new(Variants::Unit), &["unit"]),
        (Box::new(EnumWide::First(1)), &["enum-wide: 1"]),
        (Box::new(EnumWide::Second(2)), &["enum-wide: 2"]),
        (Box::new(OwnDisplay::Only(not_found())), &["written by hand", "not found"]),
    ];
    for (error, expected) in cases {
        assert_eq!(chain(&*error), expected.to_vec());
    }
}

#[test]
fn from_converts_with_question_mark() {
    fn converted() -> Result<u8, Converted> {
        Ok("x".parse::<u8>()?)
    }
    fn variant() -> Result<u8, Variants> {
        Ok("x".parse::<u8>()?)
    }
    fn transparent() -> Result<(), Transparent> {
        Err(not_found())?
    }
    assert_eq!(chain(&converted().unwrap_err()), ["converted", "invalid digit found in string"]);
    assert!(matches!(variant(), Err(Variants::Tuple(_))));
    assert_eq!(transparent().unwrap_err().to_string(), "not found");
}

#[test]
fn from_records_the_location_of_question_mark() {
    fn number() -> Result<u8, Located> {
        Ok("x".parse::<u8>()?)
    }
    let Located::Number { at, .. } = number().unwrap_err();
    assert_eq!((at.file(), at.line()), (file!(), line!() - 3));
    let Located::Number { at, .. } = Located::from(parse_error());
    assert_eq!((at.file(), at.line()), (file!(), line!() - 1));
}
