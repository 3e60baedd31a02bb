// Derive uses that must compile without a single warning in a crate that denies them:
// generated code may not trip any lint a user might enable crate-wide.
#![deny(warnings)]
#![allow(dead_code)]

use std::backtrace::Backtrace;
use std::io;

use torvane::Error;

#[derive(Debug, Error)]
#[error("unit")]
pub struct Unit;

#[derive(Debug, Error)]
#[error("named {code}")]
pub struct Named {
    code: u8,
    #[source]
    source: io::Error,
}

#[derive(Debug, Error)]
#[error("tuple {}", .0)]
pub struct Tuple(u8, #[source] io::Error);

#[derive(Debug, Error)]
#[error(transparent)]
pub struct Transparent(#[from] io::Error);

#[derive(Debug, Error)]
#[error("generic")]
pub struct Generic<'a, E, const N: usize>
where
    E: Clone,
{
    #[source]
    source: E,
    backtrace: Backtrace,
    marker: std::marker::PhantomData<&'a [u8; N]>,
}

#[derive(Debug, Error)]
#[error("optional")]
pub struct Optional {
    #[from]
    source: Option<io::Error>,
    #[backtrace]
    trace: Option<Backtrace>,
}

#[derive(Debug, Error)]
pub enum Enum {
    #[error("io")]
    Io(#[from] io::Error),
    #[error("code {code}")]
    Code { code: u8 },
    #[error(transparent)]
    Other(Box<dyn std::error::Error + Send + Sync>),
}

#[derive(Debug, Error)]
pub enum Empty {}

#[derive(Debug, Error)]
pub enum Tree<T> {
    #[error("leaf {0:?}")]
    Leaf(T),
    #[error("node {0}")]
    Node(#[source] Box<Tree<T>>),
    #[error(transparent)]
    Forward(Box<Self>),
}

#[test]
fn compiles_without_warnings() {
    assert_eq!(Unit.to_string(), "unit");
}
