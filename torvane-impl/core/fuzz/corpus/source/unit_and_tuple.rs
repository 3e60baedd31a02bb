#[derive(Error, Debug)]
#[error("unit")]
pub struct Unit;

#[derive(Error, Debug)]
#[error("tuple {0} {1}")]
pub struct Tuple(pub u8, pub(crate) &'static str);
