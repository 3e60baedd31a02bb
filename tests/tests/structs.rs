//! Struct errors through rustc: the text they display, their sources, `From` and the
//! bounds the derive infers for generic structs.

use std::error::Error as StdError;
use std::fmt;
use std::io;
use std::path::PathBuf;

use torvane::Error;
use torvane_tests::source_chain as chain;

#[derive(Debug, Error)]
#[error("unit failure")]
struct Unit;

#[derive(Debug, Error)]
#[error("code {code} in {}", .name)]
struct Named {
    code: u8,
    name: String,
}

#[derive(Debug, Error)]
#[error("pair {} and {}", .0, .1.len())]
struct Pair(u8, String);

#[derive(Debug, Error)]
#[error("braces {{}} stay single")]
struct Braces;

#[derive(Debug, Error)]
#[error("cannot read {}", .path.display())]
struct ReadError {
    path: PathBuf,
    #[source]
    source: io::Error,
}

#[derive(Debug, Error)]
#[error("by convention")]
struct ConventionalSource {
    source: io::Error,
}

#[derive(Debug, Error)]
#[error("maybe")]
struct OptionalSource {
    #[source]
    cause: Option<io::Error>,
}

#[derive(Debug, Error)]
#[error("boxed")]
struct BoxedSource {
    #[source]
    source: Box<dyn StdError + Send + Sync>,
}

#[derive(Debug, Error)]
#[error("parse failed")]
struct ParseFailed {
    #[from]
    source: std::num::ParseIntError,
}

#[derive(Debug, Error)]
#[error(transparent)]
struct Transparent(#[from] ReadError);

#[derive(Debug, Error)]
#[error(transparent)]
struct GenericTransparent<E>(E);

#[derive(Debug, Error)]
#[error("step {step} failed")]
struct StepFailed<E> {
    step: u32,
    #[source]
    source: E,
}

#[derive(Debug, Error)]
#[error("optional from")]
struct OptionalFrom {
    #[from]
    source: Option<io::Error>,
}

#[derive(Debug, Error)]
#[error("with trace")]
struct WithTrace {
    #[from]
    source: io::Error,
    backtrace: std::backtrace::Backtrace,
}

/// `#[backtrace]` fields that hold a backtrace behind a pointer, filled by `From`.
#[derive(Debug, Error)]
#[error("shared trace")]
struct SharedTrace {
    #[from]
    source: io::Error,
    #[backtrace]
    trace: std::sync::Arc<std::backtrace::Backtrace>,
}

#[derive(Debug, Error)]
enum PointerTraces {
    #[error("boxed")]
    Boxed(#[from] std::fmt::Error, #[backtrace] Box<std::backtrace::Backtrace>),
    #[error("counted")]
    Counted(#[from] std::num::ParseIntError, #[backtrace] std::rc::Rc<std::backtrace::Backtrace>),
}

fn not_found() -> io::Error {
    io::Error::new(io::ErrorKind::NotFound, "no such file")
}

#[test]
fn display_text() {
    assert_eq!(Unit.to_string(), "unit failure");
    assert_eq!(Named { code: 7, name: "x".into() }.to_string(), "code 7 in x");
    assert_eq!(Pair(1, "abc".into()).to_string(), "pair 1 and 3");
    assert_eq!(Braces.to_string(), "braces {} stay single");
    let e = ReadError { path: "/etc/x.toml".into(), source: not_found() };
    assert_eq!(e.to_string(), "cannot read /etc/x.toml");
}

#[test]
fn sources() {
    let e = ReadError { path: "a".into(), source: not_found() };
    assert_eq!(chain(&e), ["cannot read a", "no such file"]);
    assert!(Unit.source().is_none());
    assert_eq!(
        chain(&ConventionalSource { source: not_found() }),
        ["by convention", "no such file"]
    );
    assert!(OptionalSource { cause: None }.source().is_none());
    assert_eq!(chain(&OptionalSource { cause: Some(not_found()) }), ["maybe", "no such file"]);
    let boxed = BoxedSource { source: Box::new(not_found()) };
    assert_eq!(chain(&boxed), ["boxed", "no such file"]);
}

#[test]
fn from_with_question_mark() {
    fn parse(text: &str) -> Result<u32, ParseFailed> {
        Ok(text.parse::<u32>()?)
    }
    let e = parse("x").unwrap_err();
    assert_eq!(chain(&e), ["parse failed", "invalid digit found in string"]);

    fn wrap() -> Result<(), Transparent> {
        Err(ReadError { path: "p".into(), source: not_found() })?
    }
    let e = wrap().unwrap_err();
    // Transparent: the wrapper displays as the inner error and skips it in the chain.
    assert_eq!(chain(&e), ["cannot read p", "no such file"]);

    let e = OptionalFrom::from(not_found());
    assert_eq!(chain(&e), ["optional from", "no such file"]);

    let e = WithTrace::from(not_found());
    assert_eq!(chain(&e), ["with trace", "no such file"]);
    let _ = e.backtrace.status();

    let e = SharedTrace::from(not_found());
    assert_eq!(chain(&e), ["shared trace", "no such file"]);
    let _ = e.trace.status();
    assert!(matches!(PointerTraces::from(std::fmt::Error), PointerTraces::Boxed(..)));
    let parse = "x".parse::<u8>().unwrap_err();
    assert!(matches!(PointerTraces::from(parse), PointerTraces::Counted(..)));
}

#[test]
fn generic_structs_get_inferred_bounds() {
    // These compile only because the derive adds `E: Error + 'static` and `E: Display`.
    let e = StepFailed { step: 2, source: not_found() };
    assert_eq!(chain(&e), ["step 2 failed", "no such file"]);
    let t = GenericTransparent(StepFailed { step: 3, source: not_found() });
    assert_eq!(chain(&t), ["step 3 failed", "no such file"]);
    fn is_error<T: StdError + 'static>(_: &T) {}
    is_error(&t);
}

// Parameters that appear only inside generic arguments: a lone optional source, and a
// field printed with `{0:?}`.
#[derive(Debug, Error)]
#[error("optional step")]
struct OptionalStep<E> {
    #[source]
    cause: Option<E>,
}

#[derive(Debug, Error)]
#[error("items {0:?}")]
struct Items<T>(Vec<T>);

#[test]
fn bounds_inside_generic_arguments() {
    // These compile only because the derive finds `E` in `Option<E>` (`E: Error +
    // 'static`) and `T` in `Vec<T>` (`Vec<T>: Debug`).
    let e = OptionalStep { cause: Some(not_found()) };
    assert_eq!(chain(&e), ["optional step", "no such file"]);
    assert!(OptionalStep::<io::Error> { cause: None }.source().is_none());
    assert_eq!(Items(vec![1, 2]).to_string(), "items [1, 2]");
    fn is_error<T: StdError + 'static>(_: &T) {}
    is_error(&Items(vec!["a"]));
}

// A generic error whose parameter is not an error still implements `Display` when only
// the display needs nothing of it.
#[derive(Debug, Error)]
#[error("payload")]
struct Payload<T: fmt::Debug> {
    value: T,
}

#[test]
fn non_error_parameter() {
    assert_eq!(Payload { value: [1, 2] }.to_string(), "payload");
}

// A format literal passed through a declarative macro arrives in an invisible group.
macro_rules! message_error {
    ($name:ident, $fmt:literal) => {
        #[derive(Debug, Error)]
        #[error($fmt)]
        struct $name;
    };
}
message_error!(FromMacro, "made by a macro");

#[test]
fn literal_from_macro() {
    assert_eq!(FromMacro.to_string(), "made by a macro");
}

#[derive(Debug, Error)]
#[error("cannot open {path}: {}", .code)]
struct Placeholders {
    path: PathBuf,
    code: i32,
}

#[derive(Debug, Error)]
#[error("{0} at {1:?} ({1:#x})")]
struct Positional(String, u32);

#[derive(Debug, Error)]
#[error("bad value {value:?} (limit {limit})", limit = 10)]
struct Generic<T> {
    value: T,
}

#[derive(Debug, Error)]
#[error("{r#type} / {{literal}}")]
struct RawField {
    r#type: &'static str,
}

#[test]
fn placeholders_name_fields() {
    let e = Placeholders { path: "/tmp/a b".into(), code: 2 };
    assert_eq!(e.to_string(), "cannot open /tmp/a b: 2");
    assert_eq!(Positional("x".into(), 255).to_string(), "x at 255 (0xff)");
    assert_eq!(RawField { r#type: "t" }.to_string(), "t / {literal}");
    // `T: Debug` is inferred from `{value:?}`: a type that is only `Debug` works.
    #[derive(Debug)]
    struct OnlyDebug;
    assert_eq!(Generic { value: OnlyDebug }.to_string(), "bad value OnlyDebug (limit 10)");
}

fn twice<T: Into<u32>>(x: T) -> u32 {
    x.into() * 2
}

#[derive(Debug, Error)]
#[error("{value} doubled is {doubled}, {}", if *value > 1 { "big" } else { "small" }, doubled = twice::<u8>(*value))]
struct Explicit {
    value: u8,
}

#[test]
fn explicit_arguments_are_not_generated_again() {
    assert_eq!(Explicit { value: 3 }.to_string(), "3 doubled is 6, big");
}
