#[derive(Error, Debug)]
#[error("array of {N} {0:?}")]
pub struct Arr<T: std::fmt::Debug, const N: usize = 3>([T; N]) where [T; N]: Sized;
