/// Errors of the loader.
#[derive(Debug, Error)]
pub enum LoadError {
    /// The file could not be read.
    #[error("cannot read {path:?}")]
    Read { path: std::path::PathBuf, #[source] cause: std::io::Error },
    #[error(transparent)]
    Parse(#[from] ParseError),
    #[error("unknown format `{0}`")]
    Format(String),
}
