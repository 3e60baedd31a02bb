// A placeholder formats its field with a trait the field's type lacks: rustc points at
// the format literal, whose span the generated arguments carry.
use torvane::Error;

pub struct Opaque;

#[derive(Error)]
#[error("value {0:?}")]
pub struct NotDebug(Opaque);

impl std::fmt::Debug for NotDebug {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("NotDebug")
    }
}

#[derive(Debug, Error)]
#[error("list {other}")]
pub struct ListNotDisplay {
    other: Vec<u8>,
}
