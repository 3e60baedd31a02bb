#[derive(Error)]
#[error("union")]
pub union U {
    a: u32,
    b: f32,
}
