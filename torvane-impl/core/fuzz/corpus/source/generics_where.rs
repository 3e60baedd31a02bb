#[derive(Error, Debug)]
pub enum Wrapped<'a, E, T: ?Sized + 'a>
where
    E: std::error::Error + 'static,
    T: std::fmt::Display,
{
    #[error("inner: {0}")]
    Inner(#[source] E),
    #[error("with {value}")]
    With { value: &'a T },
}
