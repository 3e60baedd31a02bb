//! A small program whose errors derive `torvane::Error`: an I/O error with its path, a
//! conversion with `#[from]`, a transparent wrapper and a generic error, each created,
//! converted with `?` and printed with its chain of sources.

use std::fmt;
use std::path::{Path, PathBuf};
use std::{fs, io};

use torvane::Error;

/// Reading a file failed; the I/O error is the source.
#[derive(Debug, Error)]
#[error("cannot read config file {path}")]
pub struct ReadConfig {
    path: PathBuf,
    #[source]
    source: io::Error,
}

/// A port that is not a number; converts from the parse error with `?`.
#[derive(Debug, Error)]
#[error("invalid port number")]
pub struct BadPort {
    #[from]
    source: std::num::ParseIntError,
}

/// Forwards display and source to whatever error it wraps.
#[derive(Debug, Error)]
#[error(transparent)]
pub struct Opaque(#[from] Box<dyn std::error::Error + Send + Sync>);

/// A step of a pipeline failed with some error type `E`; the bound `E: Error + 'static`
/// is inferred by the derive.
#[derive(Debug, Error)]
#[error("step {step} failed")]
pub struct StepFailed<E> {
    step: u32,
    source: E,
}

/// An error that is not itself derived, to show a generic source.
#[derive(Debug)]
pub struct Timeout;

impl fmt::Display for Timeout {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("timed out after 30s")
    }
}

impl std::error::Error for Timeout {}

fn read_config(path: &Path) -> Result<String, ReadConfig> {
    fs::read_to_string(path).map_err(|source| ReadConfig { path: path.to_owned(), source })
}

fn parse_port(text: &str) -> Result<u16, BadPort> {
    Ok(text.trim().parse::<u16>()?)
}

fn opaque(text: &str) -> Result<u16, Opaque> {
    let port =
        parse_port(text).map_err(|e| Box::new(e) as Box<dyn std::error::Error + Send + Sync>)?;
    Ok(port)
}

fn run_step(step: u32) -> Result<(), StepFailed<Timeout>> {
    Err(StepFailed { step, source: Timeout })
}

/// Prints an error and every source under it.
fn report(error: &dyn std::error::Error) {
    println!("error: {error}");
    let mut source = error.source();
    while let Some(cause) = source {
        println!("  caused by: {cause}");
        source = cause.source();
    }
}

fn main() {
    if let Err(e) = read_config(Path::new("/nonexistent/torvane.toml")) {
        report(&e);
    }
    if let Err(e) = parse_port("80x") {
        report(&e);
    }
    if let Err(e) = opaque("99999") {
        report(&e);
    }
    if let Err(e) = run_step(3) {
        report(&e);
    }
}
