#[derive(Error, Debug)]
#[error("invalid value {value} at {}", self.pos)]
pub struct InvalidValue {
    value: String,
    pos: usize,
}
