// Enum-level rules: every variant needs a display once one has it, and two variants
// cannot convert from the same type.
use torvane::Error;

#[derive(Debug, Error)]
pub enum MissingDisplay {
    #[error("a")]
    A,
    B(u8),
}

#[derive(Debug, Error)]
pub enum SameFromType {
    #[error("a")]
    A(#[from] std::io::Error),
    #[error("b")]
    B(#[from] std::io::Error),
}

// `Option<E>` converts from `E` too.
#[derive(Debug, Error)]
pub enum SameFromTypeOptional {
    #[error("a")]
    A(#[from] std::io::Error),
    #[error("b")]
    B(#[from] Option<std::io::Error>),
}

#[derive(Debug, Error)]
#[error(transparent)]
pub enum TransparentTwoFields {
    A(std::io::Error),
    B(std::io::Error, u8),
}

#[derive(Debug, Error)]
pub enum TransparentSource {
    #[error(transparent)]
    A(#[source] std::io::Error),
}

#[derive(Debug, Error)]
pub enum FieldTransparent {
    #[error("a")]
    A(#[error(transparent)] std::io::Error),
}
