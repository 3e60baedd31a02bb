//! The derive behind `torvane::Error`; depend on the `torvane` crate, which re-exports it
//! and holds the traits that the generated code names.
//!
//! The expansion itself is done by a C++ engine that the build script compiles; this
//! crate only declares the derive and carries tokens to and from the engine.

mod bridge;

use proc_macro::TokenStream;

/// Derives `std::error::Error` and `Display` for a struct or an enum, and `From` for each
/// field marked `#[from]`.
///
/// | attribute | where | what it does |
/// |---|---|---|
/// | `#[error("format", args...)]` | struct, variant, enum | the `Display` text: `{name}` and `{0}` name fields, as do `.name` and `.0` in the arguments; above an enum, the text of each variant without one |
/// | `#[error(transparent)]` | struct or variant with one field, enum | `Display` and `source` forward to the field; above an enum, for each variant without an attribute of its own |
/// | `#[source]` | field | what `Error::source` returns; a field named `source` needs no attribute |
/// | `#[from]` | field | also the source, and generates `From<FieldType>` |
/// | `#[backtrace]` | field | the backtrace, captured by `From`, offered by `provide` on nightly; a field of type `Backtrace` needs no attribute |
///
/// Generic parameters get the bounds the generated code needs. A misused attribute is one
/// compile error at that attribute.
#[proc_macro_derive(Error, attributes(backtrace, error, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    bridge::derive_error(input)
}
