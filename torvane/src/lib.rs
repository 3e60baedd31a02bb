//! `#[derive(Error)]` for Rust error types.
//!
//! The derive implements [`std::error::Error`] and [`Display`](core::fmt::Display) for a
//! struct or an enum, and [`From`] for each field marked `#[from]`:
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
//! - `#[error("...")]` on a struct, an enum or a variant gives the `Display` text; a
//!   placeholder may name a field (`{path}`, `{0}`, `{code:?}`), and further arguments
//!   may follow the format string (`#[error("{}", .0.len())]`).
//! - `#[error(transparent)]` forwards `Display` and `source` to the single field.
//! - `#[source]`, or a field named `source`, is the underlying cause returned by
//!   `Error::source`.
//! - `#[from]` also generates `From<FieldType>`; the field is the source too.
//! - `#[backtrace]`, or a field whose type is named `Backtrace`, is provided to
//!   `Error::provide` on compilers that support it (nightly's
//!   `error_generic_member_access`).

#![cfg_attr(
    torvane_provide,
    feature(error_generic_member_access, allow_internal_unstable),
    allow(internal_features)
)]
#![deny(missing_docs)]

mod as_display;
mod as_dyn_error;
mod provide;

pub use torvane_impl::Error;

/// Support traits named by the generated code; not a public interface.
#[doc(hidden)]
pub mod __private {
    pub use crate::as_display::AsDisplay;
    pub use crate::as_dyn_error::AsDynError;
    #[cfg(torvane_provide)]
    pub use crate::provide::{provide_backtrace, TorvaneProvide};
    pub use crate::__torvane_provide_method as provide_method;
}
