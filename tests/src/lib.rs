//! Integration tests of torvane live in `tests/`, compile-fail cases in `ui/`. This
//! library holds what the tests need from another crate, and the JSON reader of the
//! compile-fail harness.

use std::fmt;

pub mod json;
pub mod toolchain;

/// The error's text and the text of each error in its chain of sources.
pub fn source_chain(error: &dyn std::error::Error) -> Vec<String> {
    let mut texts = vec![error.to_string()];
    let mut source = error.source();
    while let Some(cause) = source {
        texts.push(cause.to_string());
        source = cause.source();
    }
    texts
}

/// An error type of this crate, for derives expanded in the test crates.
#[derive(Debug)]
pub struct Thing;

impl fmt::Display for Thing {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("thing")
    }
}

impl std::error::Error for Thing {}

/// Defines an error type whose source field names its type through `$crate`, so that the
/// derive sees a `$crate` identifier from another crate.
#[macro_export]
macro_rules! error_with_crate_source {
    ($name:ident) => {
        #[derive(Debug, torvane::Error)]
        #[error("wrapped thing")]
        pub struct $name {
            #[source]
            source: $crate::Thing,
        }

        impl $name {
            pub fn with_thing() -> Self {
                $name { source: $crate::Thing }
            }
        }
    };
}
