//! The runtime's helper traits through the code the derive generates: `source` reaches
//! the error behind every kind of source field (plain, boxed trait objects, optional,
//! generic, an enum's match binding), and `Display` applies every format spec to the
//! field itself or, for paths, to their displayed form.

use std::error::Error as _;
use std::fmt;
use std::path::{Path, PathBuf};
use torvane::Error;

#[derive(Debug)]
struct Leaf(&'static str);

impl fmt::Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.0)
    }
}

impl std::error::Error for Leaf {}

/// An error whose source field has type `$ty`.
macro_rules! holder {
    ($name:ident, $ty:ty) => {
        #[derive(Debug, Error)]
        #[error("holder")]
        struct $name {
            source: $ty,
        }
    };
}

holder!(Plain, Leaf);
holder!(Boxed, Box<dyn std::error::Error>);
holder!(BoxedSend, Box<dyn std::error::Error + Send>);
holder!(BoxedSendSync, Box<dyn std::error::Error + Send + Sync>);
holder!(BoxedSync, Box<dyn std::error::Error + Sync>);
holder!(OptionalPlain, Option<Leaf>);
holder!(OptionalBoxed, Option<Box<dyn std::error::Error + Send + Sync + 'static>>);

#[derive(Debug, Error)]
#[error("generic")]
struct Generic<E> {
    source: E,
}

#[derive(Debug, Error)]
enum Either {
    #[error("leaf")]
    Leaf { source: Leaf },
    #[error("boxed")]
    Boxed { source: Box<dyn std::error::Error + Send + Sync> },
}

/// The source must be the inner error itself, not the box around it.
fn assert_leaf(source: Option<&(dyn std::error::Error + 'static)>, text: &str) {
    let leaf = source.expect("a source").downcast_ref::<Leaf>().expect("the Leaf itself");
    assert_eq!(leaf.0, text);
}

#[test]
fn as_dyn_error_reaches_the_error_behind_every_source_type() {
    assert_leaf(Plain { source: Leaf("plain") }.source(), "plain");
    assert_leaf(Boxed { source: Box::new(Leaf("box")) }.source(), "box");
    assert_leaf(BoxedSend { source: Box::new(Leaf("send")) }.source(), "send");
    assert_leaf(BoxedSendSync { source: Box::new(Leaf("send sync")) }.source(), "send sync");
    assert_leaf(BoxedSync { source: Box::new(Leaf("sync")) }.source(), "sync");
    assert_leaf(OptionalPlain { source: Some(Leaf("some")) }.source(), "some");
    assert_leaf(OptionalBoxed { source: Some(Box::new(Leaf("some box"))) }.source(), "some box");
    assert!(OptionalPlain { source: None }.source().is_none());
    assert!(OptionalBoxed { source: None }.source().is_none());
}

#[test]
fn as_dyn_error_on_a_generic_source_and_a_match_binding() {
    assert_leaf(Generic { source: Leaf("generic") }.source(), "generic");
    assert_leaf(Either::Leaf { source: Leaf("arm") }.source(), "arm");
    assert_leaf(Either::Boxed { source: Box::new(Leaf("boxed arm")) }.source(), "boxed arm");
}

#[derive(Debug, Error)]
#[error("{x}|{x:?}")]
struct Both {
    x: String,
}

#[derive(Debug, Error)]
#[error("[{n}] [{n:>5}] [{n:#x}]")]
struct Number {
    n: u32,
}

#[derive(Debug, Error)]
#[error("{s} {s:?}")]
struct Str {
    s: &'static str,
}

#[derive(Debug, Error)]
#[error("{b}")]
struct BoxedField {
    b: Box<Leaf>,
}

#[derive(Debug, Error)]
#[error("<{t}>")]
struct Shown<T> {
    t: T,
}

#[test]
fn display_applies_every_format_spec_to_the_field_itself() {
    assert_eq!(Both { x: "text".into() }.to_string(), "text|\"text\"");
    assert_eq!(Number { n: 42 }.to_string(), "[42] [   42] [0x2a]");
    assert_eq!(Str { s: "str" }.to_string(), "str \"str\"");
    assert_eq!(BoxedField { b: Box::new(Leaf("boxed")) }.to_string(), "boxed");
    assert_eq!(Shown { t: Leaf("generic") }.to_string(), "<generic>");
}

#[derive(Debug, Error)]
#[error("{path} {path:?}")]
struct Owned {
    path: PathBuf,
}

#[derive(Debug, Error)]
#[error("{path}")]
struct Borrowed<'a> {
    path: &'a Path,
}

#[test]
fn display_shows_paths() {
    let owned = Owned { path: PathBuf::from("/tmp/a b/c.txt") };
    assert_eq!(owned.to_string(), "/tmp/a b/c.txt \"/tmp/a b/c.txt\"");
    assert_eq!(Borrowed { path: Path::new("rel/x") }.to_string(), "rel/x");
}

/// The trait's contract itself: a displayable field comes back as the same reference,
/// and a path as its `Display` adapter.
#[test]
fn as_display_returns_the_field_or_the_path_display() {
    use torvane::__private::AsDisplay as _;
    let text = String::from("text");
    let field: &String = &text;
    let same: &String = field.as_display();
    assert!(std::ptr::eq(same, &text));
    let owned = PathBuf::from("p");
    let path: &PathBuf = &owned;
    let shown: std::path::Display<'_> = path.as_display();
    assert_eq!(shown.to_string(), "p");
}
