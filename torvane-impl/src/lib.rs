//! The derive behind `torvane::Error`; depend on the `torvane` crate, which re-exports it
//! and holds the traits that the generated code names.
//!
//! The expansion itself is done by a C++ engine that the build script compiles; this
//! crate only declares the derive and carries tokens to and from the engine.

mod bridge;

use proc_macro::TokenStream;

/// Derives `std::error::Error`, `core::fmt::Display` and `From` for an error type; see
/// the `torvane` crate for the attributes.
#[proc_macro_derive(Error, attributes(backtrace, error, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    bridge::derive_error(input)
}
