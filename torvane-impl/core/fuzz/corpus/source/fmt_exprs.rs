#[derive(Error, Debug)]
#[error("{a} {b:width$} {:?}", self.c.as_ref().map(|v| v + 1), width = self.w)]
pub struct Exprs {
    a: u8,
    b: u8,
    c: Option<u32>,
    w: usize,
}
