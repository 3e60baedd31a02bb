// A `#![no_std]` crate has no std backtrace for `From` to capture: one error, at the
// backtrace field.
#![no_std]

#[derive(Debug)]
pub struct Backtrace;

#[derive(Debug, torvane::Error)]
#[error("inner")]
pub struct Inner;

#[derive(Debug, torvane::Error)]
#[error("outer")]
pub struct Outer {
    #[from]
    source: Inner,
    backtrace: Backtrace,
}
