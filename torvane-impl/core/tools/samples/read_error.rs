use std::io;
use std::path::PathBuf;
use torvane::Error;

/// Reading a configuration file failed.
#[derive(Debug, Error)]
#[error("failed to read {path}")]
pub struct ReadError {
    path: PathBuf,
    #[source]
    source: io::Error,
}

#[derive(Debug, Error)]
pub enum ConfigError<E> {
    #[error(transparent)]
    Read(#[from] ReadError),
    #[error("invalid value {value:?} at line {line}")]
    Invalid { value: String, line: usize },
    #[error("custom: {0}")]
    Custom(#[source] E),
}
