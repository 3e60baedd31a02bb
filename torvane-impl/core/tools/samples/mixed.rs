// A file whose second item is rejected: the first is still shown, the error goes to
// standard error and the exit status is 1.
#[derive(Debug, torvane::Error)]
#[error("fine")]
pub struct Fine;

#[derive(Debug, torvane::Error)]
pub enum Broken {
    #[error("a")]
    A(#[from] std::io::Error, u8),
}
