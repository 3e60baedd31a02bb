//! `#[derive(Error)]` for Rust error types.
//!
//! The derive implements [`Error`](core::error::Error) and [`Display`](core::fmt::Display)
//! for a struct or an enum, and [`From`] for each field marked `#[from]`. It needs no other
//! crate: `torvane` depends on `std` (or only `core`, see [`no_std`](#no_std)) and its
//! derive, whose engine is C++ built once with the system C++ compiler.
//!
//! ```
//! use std::path::PathBuf;
//! use torvane::Error;
//!
//! #[derive(Debug, Error)]
//! pub enum ConfigError {
//!     #[error("cannot read {path}")]
//!     Read {
//!         path: PathBuf,
//!         source: std::io::Error,
//!     },
//!     #[error("unknown key `{0}` on line {1}")]
//!     UnknownKey(String, usize),
//!     #[error(transparent)]
//!     BadNumber(#[from] std::num::ParseIntError),
//! }
//!
//! let err = ConfigError::Read {
//!     path: PathBuf::from("/etc/app.toml"),
//!     source: std::io::Error::new(std::io::ErrorKind::NotFound, "no such file"),
//! };
//! assert_eq!(err.to_string(), "cannot read /etc/app.toml");
//! let cause = std::error::Error::source(&err).unwrap();
//! assert_eq!(cause.to_string(), "no such file");
//!
//! let err = ConfigError::UnknownKey("colour".into(), 3);
//! assert_eq!(err.to_string(), "unknown key `colour` on line 3");
//!
//! let err = ConfigError::from("x1".parse::<u32>().unwrap_err());
//! assert_eq!(err.to_string(), "invalid digit found in string");
//! ```
//!
//! # The attributes
//!
//! ## `#[error("...")]`: the `Display` text
//!
//! On a struct, or on each variant of an enum, `#[error("format", args...)]` is the text
//! that `Display` writes, with the syntax of [`format!`](std::format!). A placeholder may name a field
//! directly: `{name}` for a named field, `{0}` for a positional one, with any format spec
//! (`{code:#x}`, `{0:>8}`, `{items:?}`, or `{0:>1$}` for a width taken from field 1).
//! Further arguments may follow the format string, and in them `.name` and `.0` stand for
//! the fields (`.0.len()`, `.path.display()`). A field of type [`Path`](std::path::Path)
//! or [`PathBuf`](std::path::PathBuf) written as a bare placeholder (`{path}`) prints
//! through `.display()`. `{{` and `}}` are literal braces. A field with a raw name is named
//! with or without its `r#`: `{type}` and `{r#type}` both print the field `r#type`. Each
//! placeholder prints its own field, whatever the other fields are called, unless an
//! argument after the format string has its very name (`{code}` with `code = 7` prints 7).
//! The derive changes only the placeholders' names: the literal reaches `write!` as you
//! spelled it, escapes and raw-string hashes included, so rustc reports a bad escape
//! itself, at the literal.
//!
//! ```
//! use torvane::Error;
//!
//! #[derive(Debug, Error)]
//! #[error("{name}: code {code:#x}, {} bytes left", .rest.len())]
//! pub struct Malformed {
//!     name: String,
//!     code: u32,
//!     rest: Vec<u8>,
//! }
//!
//! let err = Malformed { name: "header".into(), code: 255, rest: vec![0; 3] };
//! assert_eq!(err.to_string(), "header: code 0xff, 3 bytes left");
//!
//! #[derive(Debug, Error)]
//! #[error("[{0:>1$}]")]
//! pub struct Padded(u8, usize);
//!
//! assert_eq!(Padded(7, 4).to_string(), "[   7]");
//! ```
//!
//! On an enum, `#[error("...")]` above the enum is the text of every variant that has no
//! attribute of its own, read against that variant's fields. An enum in which no variant
//! has a display attribute gets no `Display` implementation, so you can write your own.
//!
//! ```
//! use torvane::Error;
//!
//! #[derive(Debug, Error)]
//! #[error("limit {0} exceeded")]
//! pub enum Limit {
//!     Memory(u64),
//!     Files(u32),
//!     #[error("timed out after {0} s")]
//!     Time(u64),
//! }
//!
//! assert_eq!(Limit::Files(64).to_string(), "limit 64 exceeded");
//! assert_eq!(Limit::Time(30).to_string(), "timed out after 30 s");
//! ```
//!
//! ## `#[source]`, or a field named `source`: the cause
//!
//! The field marked `#[source]`, or else a named field called `source`, is what
//! [`Error::source`](std::error::Error::source) returns. Its type must implement
//! `std::error::Error + 'static`.
//!
//! ```
//! use std::error::Error as _;
//! use torvane::Error;
//!
//! #[derive(Debug, Error)]
//! #[error("cannot load the cache")]
//! pub struct CacheError {
//!     #[source]
//!     cause: std::io::Error,
//! }
//!
//! let err = CacheError { cause: std::io::Error::new(std::io::ErrorKind::Other, "disk full") };
//! assert_eq!(err.source().unwrap().to_string(), "disk full");
//! ```
//!
//! ## `#[from]`: conversion with `?`
//!
//! `#[from]` makes the field the source and generates `From<FieldType>` for the type (or
//! for the variant), so that `?` converts. The struct or variant may hold no other fields
//! than the source, a backtrace, which `From` captures, and a
//! [location](#a-location-field-where-the-error-was-converted), which it fills in.
//!
//! ```
//! use torvane::Error;
//!
//! #[derive(Debug, Error)]
//! pub enum ParseError {
//!     #[error("not a number")]
//!     Number(#[from] std::num::ParseIntError),
//!     #[error("not UTF-8")]
//!     Text(#[from] std::str::Utf8Error),
//! }
//!
//! fn port(bytes: &[u8]) -> Result<u16, ParseError> {
//!     Ok(std::str::from_utf8(bytes)?.parse()?)
//! }
//!
//! assert_eq!(port(b"8080").unwrap(), 8080);
//! assert!(matches!(port(b"80x"), Err(ParseError::Number(_))));
//! assert!(matches!(port(b"\xff"), Err(ParseError::Text(_))));
//! ```
//!
//! ## A `Location` field: where the error was converted
//!
//! Beside a `#[from]` source, a field of type `&'static Location<'static>`
//! ([`core::panic::Location`], which `std::panic::Location` re-exports; the derive goes by
//! the last segment of the path, `Location`) is filled by the generated `From` with
//! [`Location::caller()`](core::panic::Location::caller). That `from` is
//! `#[track_caller]`, so the field holds the file, line and column of the `?` or the
//! `From::from` call that converted the error. It may stand beside the source and a
//! backtrace, and prints through `Display` as `file:line:col`. A `Location` field of
//! another type (`&'a Location<'a>`, `Location<'static>` by value) or a second one is a
//! compile error at that field. Without `#[from]` such a field is an ordinary field.
//!
//! `?` passes its own location on to `From::from` on every Rust version torvane supports
//! (checked with 1.63, the minimum, 1.95 stable and a 1.97 nightly). `.into()` passes it on
//! only with newer compilers: built with 1.63 the field holds a line inside the core
//! library's `Into` implementation, with 1.95 the line of the `.into()`.
//!
//! ```
//! use std::panic::Location;
//! use torvane::Error;
//!
//! #[derive(Debug, Error)]
//! #[error("bad port at {location}")]
//! pub struct BadPort {
//!     #[from]
//!     source: std::num::ParseIntError,
//!     location: &'static Location<'static>,
//! }
//!
//! fn port(text: &str) -> Result<u16, BadPort> {
//!     Ok(text.parse()?) // `location` is this line
//! }
//!
//! let err = port("http").unwrap_err();
//! assert_eq!((err.location.file(), err.location.line()), (file!(), line!() - 4));
//! let (line, column) = (err.location.line(), err.location.column());
//! assert_eq!(err.to_string(), format!("bad port at {}:{line}:{column}", file!()));
//! ```
//!
//! ## `#[error(transparent)]`: forwarding
//!
//! A struct or variant with exactly one field marked `#[error(transparent)]` displays as
//! that field and forwards `source` to it: the wrapper adds no text and no link to the
//! chain. Useful for an opaque public error around a private one, or for a catch-all
//! variant. Above an enum it applies to every variant without an attribute of its own.
//!
//! ```
//! use std::error::Error as _;
//! use torvane::Error;
//!
//! #[derive(Debug, Error)]
//! #[error(transparent)]
//! pub struct PublicError(#[from] InnerError);
//!
//! #[derive(Debug, Error)]
//! #[error("inner failure")]
//! struct InnerError;
//!
//! let err = PublicError::from(InnerError);
//! assert_eq!(err.to_string(), "inner failure");
//! assert!(err.source().is_none());
//! ```
//!
//! ## `#[backtrace]`, or a field of type `Backtrace`
//!
//! A field marked `#[backtrace]`, or else a field whose type is named `Backtrace`
//! (`std::backtrace::Backtrace`, needing Rust 1.65), holds the type's backtrace. A
//! generated `From` captures it with `Backtrace::capture()`, so it records where `?`
//! converted the error (when `RUST_BACKTRACE` or `RUST_LIB_BACKTRACE` enables capture). An
//! `Option<Backtrace>` field counts only with `#[backtrace]`. On nightly the derive also
//! offers it through `provide` (see [Stable and nightly](#stable-and-nightly-provide)).
//!
//! `#[backtrace]` goes on a field of type `Backtrace`, `Option<Backtrace>`,
//! `Box<Backtrace>`, `Arc<Backtrace>` or `Rc<Backtrace>` (named by their last path
//! segment, as written), or on the source field, whose own backtrace `provide` then
//! forwards. On any other field it is a compile error at the field's type, on stable as on
//! nightly.
//!
//! ```
//! use std::backtrace::Backtrace;
//! use torvane::Error;
//!
//! #[derive(Debug, Error)]
//! #[error("cannot open the database")]
//! pub struct OpenError {
//!     #[from]
//!     source: std::io::Error,
//!     backtrace: Backtrace,
//! }
//!
//! let err = OpenError::from(std::io::Error::new(std::io::ErrorKind::Other, "locked"));
//! // `Captured` when capture is enabled, `Disabled` otherwise.
//! let _status = err.backtrace.status();
//! ```
//!
//! # Optional and boxed sources
//!
//! A source of type `Option<E>` is optional: `source()` returns `None` when the field is
//! `None`, and a `#[from]` on it generates `From<E>` (wrapping the value in `Some`). A boxed
//! trait object such as `Box<dyn Error + Send + Sync + 'static>` is a source like any other
//! error type.
//!
//! ```
//! use std::error::Error as StdError;
//! use torvane::Error;
//!
//! #[derive(Debug, Error)]
//! #[error("request failed")]
//! pub struct RequestError {
//!     source: Option<std::io::Error>,
//! }
//!
//! #[derive(Debug, Error)]
//! #[error("plugin failed")]
//! pub struct PluginError(#[source] Box<dyn StdError + Send + Sync>);
//!
//! assert!(RequestError { source: None }.source().is_none());
//! let err = PluginError("unsupported".into());
//! assert_eq!(err.source().unwrap().to_string(), "unsupported");
//! ```
//!
//! # Inferred bounds
//!
//! Generic error types need no bounds written for the derive: each generated impl gets
//! exactly the where-clause predicates its code uses, added after your own. A source field
//! of a generic type `E` gets `E: core::error::Error + 'static` (the trait that
//! `std::error::Error` re-exports, named by its std path before Rust 1.81); a generic field
//! used in the format string gets the formatting trait of its placeholder (`T: Display` for `{value}`,
//! `Vec<T>: Debug` for `{items:?}`); the `Error` impl of a generic type also requires
//! `Self: Debug + Display`. So `Invalid<T, E>` below is an error for any `T: Display` and
//! any error type `E`, and is still an ordinary value for other types.
//!
//! ```
//! use torvane::Error;
//!
//! #[derive(Debug, Error)]
//! #[error("invalid value {value}")]
//! pub struct Invalid<T, E> {
//!     value: T,
//!     source: E,
//! }
//! // What the derive writes, in short:
//! // impl<T, E> Error for Invalid<T, E>
//! //     where E: core::error::Error + 'static, Self: Debug + Display { ... }
//! // impl<T, E> Display for Invalid<T, E> where T: Display { ... }
//!
//! let err = Invalid { value: 42, source: std::fmt::Error };
//! assert_eq!(err.to_string(), "invalid value 42");
//! let _: &dyn std::error::Error = &err;
//! ```
//!
//! A field whose type holds the error type itself with its own parameters (`Box<Self>`,
//! `Box<Tree<T>>` in `enum Tree<T>`) gets no `Error` or `Display` bound, which would hold
//! only if the impl being written applied: the impl itself covers it. A recursive source
//! keeps only `'static`.
//!
//! ```
//! #[derive(Debug, torvane::Error)]
//! pub enum Tree<T> {
//!     #[error("leaf {0:?}")]
//!     Leaf(T),
//!     #[error("node")]
//!     Node(#[source] Box<Tree<T>>),
//! }
//! // impl<T> Error for Tree<T> where Box<Tree<T>>: 'static, Self: Debug + Display { ... }
//! // impl<T> Display for Tree<T> where T: Debug { ... }
//!
//! let tree = Tree::Node(Box::new(Tree::Leaf(1)));
//! assert_eq!(std::error::Error::source(&tree).unwrap().to_string(), "leaf 1");
//! ```
//!
//! # Stable and nightly: `provide`
//!
//! `Error::provide`, through which an error hands out its backtrace, is still unstable
//! (`error_generic_member_access`). Whether derived errors implement it is decided by this
//! crate alone: its build script compiles two small probe crates with the compiler and
//! `RUSTFLAGS` that build it, one using the API without a feature gate (as it will be once
//! stabilised), the other with the feature enabled. `provide` is generated when either
//! compiles and the `std` feature is on:
//!
//! - On stable and beta today, and on a nightly that does not allow the feature (for
//!   example with `-Zallow-features=` in `RUSTFLAGS`), neither probe compiles and the
//!   derive generates no `provide` method. Everything else works the same.
//! - On a nightly where `error_generic_member_access` is available, the gated probe
//!   compiles: each derived type with a backtrace field gets a `provide` method, which
//!   offers the request to its source, if it has one, and then its own backtrace. This
//!   crate enables the feature for it, so deriving needs no feature gate in your crate.
//! - On the first stable compiler with the API stabilised, the ungated probe compiles and
//!   the same release of torvane provides backtraces there, with no feature anywhere.
//!
//! Code that *requests* a value, with `core::error::request_ref` or `request_value`, needs
//! `#![feature(error_generic_member_access)]` at its crate root while the API is
//! unstable.
//!
//! ```
//! // At the crate root: #![feature(error_generic_member_access)]
//! # #![cfg_attr(torvane_provide, feature(error_generic_member_access))]
//! use std::backtrace::Backtrace;
//! use torvane::Error;
//!
//! #[derive(Debug, Error)]
//! #[error("disk full")]
//! pub struct DiskFull {
//!     backtrace: Backtrace,
//! }
//!
//! # #[cfg(torvane_provide)]
//! # fn main() {
//! let err = DiskFull { backtrace: Backtrace::force_capture() };
//! let backtrace = std::error::request_ref::<Backtrace>(&err).unwrap();
//! assert!(std::ptr::eq(backtrace, &err.backtrace));
//! # }
//! # #[cfg(not(torvane_provide))]
//! # fn main() {}
//! ```
//!
//! # `no_std`
//!
//! From Rust 1.81, whose `core` has the error trait, `#![no_std]` crates derive errors too,
//! with the same `Display`, `source()` and `From` as in a std crate: turn off the default
//! `std` feature.
//!
//! ```toml
//! [dependencies]
//! torvane = { version = "0.1", default-features = false }
//! ```
//!
//! The generated code names only `core` (`::core::error::Error`, `::core::fmt::Display`)
//! and this crate, which is then `#![no_std]` itself. Boxed sources need `alloc`
//! (`Box<dyn core::error::Error + Send + Sync>`); everything else needs nothing beyond
//! `core`. The `std` feature adds what needs std: the `Path` and `PathBuf` display of
//! `{path}` placeholders and `provide` for backtraces. It is additive: when another crate
//! in the build turns it on, `no_std` crates still compile as before. A `Backtrace` field
//! needs std (`From` captures `std::backtrace::Backtrace`): in a crate without it, the
//! field gets one error, "could not find `std`". Before Rust 1.81 generated code names
//! `std::error::Error`, and the crate needs std whatever its features say.
//!
//! ```
//! // In a `#![no_std]` crate (with `extern crate alloc;` for the box):
//! extern crate alloc;
//! # fn main() {
//! use alloc::boxed::Box;
//! use core::num::ParseIntError;
//!
//! #[derive(Debug, torvane::Error)]
//! pub enum SensorError {
//!     #[error("sensor {id} reads {value}, out of range")]
//!     Range { id: u8, value: i32 },
//!     #[error("bad calibration")]
//!     Calibration(#[from] ParseIntError),
//!     #[error("driver failed")]
//!     Driver(#[source] Box<dyn core::error::Error + Send + Sync>),
//! }
//!
//! let err = SensorError::Range { id: 3, value: -99 };
//! assert_eq!(alloc::string::ToString::to_string(&err), "sensor 3 reads -99, out of range");
//! let err = SensorError::from("x".parse::<u8>().unwrap_err());
//! assert!(core::error::Error::source(&err).is_some());
//! # }
//! ```
//!
//! # Misuse
//!
//! A misused attribute is one compile error at the attribute, field or variant that is
//! wrong, with nothing else: the derive still emits stand-in `Error` and `Display`
//! implementations, and a `From` for each type a `#[from]` field converts from, so the
//! rest of the crate (`?` and `.into()` included) sees a normal error type and reports
//! nothing further. A source whose type is not an error, or a placeholder whose field lacks the
//! formatting trait, is a type error that rustc reports at the `#[source]` attribute (or
//! the field) and at the format string.
//!
//! ```compile_fail
//! use std::io;
//!
//! #[derive(Debug, torvane::Error)]
//! #[error("cannot save {path}")]
//! pub struct SaveError {
//!     path: String,
//!     #[from]
//!     source: io::Error,
//!     attempts: u32,
//! }
//! ```
//!
//! ```text
//! error: deriving From requires no fields other than source, backtrace and location
//!  --> src/lib.rs:7:5
//!   |
//! 7 |     #[from]
//!   |     ^^^^^^^
//! ```
//!
//! # What torvane needs and costs
//!
//! **Rust 1.63** or later (`rust-version`); fields of type `std::backtrace::Backtrace` need
//! 1.65, `no_std` crates 1.81, `provide` needs nightly (or the API's stabilisation).
//!
//! **A C++20 compiler for the host.** `torvane-impl`'s build script compiles the derive's
//! engine, a few thousand lines of C++, once per clean build. It takes the compiler from
//! `CXX_<host triple>` (also with underscores, `CXX_x86_64_unknown_linux_gnu`), `HOST_CXX` or
//! `CXX`, the first one set, and otherwise from `PATH`: `clang++`, then `c++`, then `g++`
//! (clang++ first, since it compiles the engine in about half g++'s time). For `*-msvc`
//! targets it uses the Visual Studio C++ tools of a Developer Prompt, else of the newest
//! installation that `vswhere` reports. `CXX` may carry a wrapper (`CXX="ccache g++"`);
//! `CXXFLAGS`, `AR` and `CXXSTDLIB` are honoured in the same four forms. Without a usable
//! compiler the build stops with one message that says what to install.
//!
//! - Tested in CI: g++ 12 and clang++ 14 on `x86_64` Linux (Debian 12). Also built and
//!   tested by hand: g++ 11 and clang++ 13.
//! - Expected to work but not tested: g++ 10 or later, clang++ 12 or later, Apple clang
//!   from Xcode 13 or later, and MSVC from Visual Studio 2019 16.11 (`/std:c++20`).
//!   Windows and macOS are not tested (the MSVC discovery is unit-tested on Linux, not
//!   run).
//!
//! **Cross-compiling.** A derive runs inside rustc, so the engine is always built for the
//! host, whatever `--target` says. When `CXX` names a cross compiler for the target's C and
//! C++ code, set `HOST_CXX` (or `CXX_<host triple>`) to the host's compiler: the more
//! specific variable wins for `torvane-impl`.
//!
//! **Optimised engine.** Proc macros build at `opt-level` 0, also in release builds. The
//! engine is fast enough unoptimised; to build it optimised anyway (a longer clean build,
//! faster expansion), add to your workspace's `Cargo.toml`:
//!
//! ```toml
//! [profile.release.build-override]
//! opt-level = 2
//! ```
//!
//! **Build time and expansion time.**
//!
//! <!-- figures: the build-time benchmark, two idle cores -->
//! | measured (x86_64, two cores, dev profile, no incremental compilation, medians of 5) | figure |
//! |---|---|
//! | clean build of `torvane-impl` (build script and engine), on the critical path | 0.60 s |
//! | clean build of a crate with 300 derived error types, all dependencies included | 1.33 s (hand-written impls 0.58 s, a syn-based derive 2.67 s) |
//! | `cargo check` of that crate after touching its sources | 0.46 s (hand-written 0.37 s, syn-based 0.63 s) |
//! | time inside the derive per expansion (encode, engine, decode), opt-level 0 | about 75 µs |
//! <!-- end of figures -->

#![cfg_attr(
    all(torvane_provide_gated, feature = "std"),
    feature(error_generic_member_access, allow_internal_unstable),
    allow(internal_features)
)]
#![deny(missing_docs)]
#![no_std]

// std for the `std` feature, and for the error trait before Rust 1.81, whose `core` lacks
// it.
#[cfg(any(feature = "std", not(torvane_core_error)))]
extern crate std;

mod as_display;
mod as_dyn_error;
mod provide;

#[cfg(torvane_core_error)]
use core::error;
#[cfg(not(torvane_core_error))]
use std::error;

pub use torvane_impl::Error;

/// Support traits named by the generated code; not a public interface.
#[doc(hidden)]
pub mod __private {
    pub use crate::__torvane_provide_method as provide_method;
    pub use crate::as_display::AsDisplay;
    pub use crate::as_dyn_error::AsDynError;
    #[cfg(all(torvane_provide, feature = "std"))]
    pub use crate::provide::{provide_backtrace, TorvaneProvide};
}
