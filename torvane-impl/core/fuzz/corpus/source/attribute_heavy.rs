//! Inner docs.
#[derive(Clone, Debug, PartialEq, Eq, torvane::Error)]
#[non_exhaustive]
#[allow(dead_code, clippy::large_enum_variant)]
#[cfg_attr(feature = "serde", derive(serde::Serialize))]
/** Block docs with "quotes" and \ backslashes. */
pub(crate) enum Kind {
    #[doc = "first"]
    #[error("{0:>8.3} {1:?} {name}", name = "n")]
    A(f64, Vec<u8>),
    #[error("raw {r#type}")]
    B { r#type: u8 },
    #[error("{}", .0.len())]
    C(String),
    #[error(r#"raw "string" {0}"#)]
    D(i32),
}
