//! `Location` fields: a generated `From` fills a `&'static Location<'static>` field with the
//! place that converted the error, the `?` or the `From::from` call, for a struct, a named
//! variant and a tuple variant; the field prints through `Display` as `file:line:col`.
#![deny(warnings)]

use std::backtrace::Backtrace;
use std::num::{ParseFloatError, ParseIntError};
use std::panic::Location;

use torvane::Error;

#[derive(Debug, Error)]
#[error("bad number at {location}")]
struct BadNumber {
    #[from]
    source: ParseIntError,
    location: &'static Location<'static>,
}

#[derive(Debug, Error)]
enum AppError {
    #[error("bad text at {at}")]
    Text {
        #[from]
        source: std::str::Utf8Error,
        backtrace: Backtrace,
        at: &'static core::panic::Location<'static>,
    },
    #[error("bad float at {0}")]
    Float(&'static std::panic::Location<'static>, #[from] ParseFloatError),
}

impl AppError {
    fn location(&self) -> &'static Location<'static> {
        match self {
            AppError::Text { at, .. } => at,
            AppError::Float(at, _) => at,
        }
    }
}

fn fail<T, E>(f: impl FnOnce() -> Result<T, E>) -> E {
    f().err().expect("the conversion fails")
}

/// Each conversion's location, the error's text and the line the conversion is on.
fn converted() -> Vec<(&'static Location<'static>, String, u32)> {
    let bytes = vec![0xff];
    let (number, number_line) = (fail(|| -> Result<u8, BadNumber> { Ok("x".parse()?) }), line!());
    let (text, text_line) =
        (fail(|| -> Result<_, AppError> { Ok(std::str::from_utf8(&bytes)?) }), line!());
    let (float, float_line) = (fail(|| -> Result<f32, AppError> { Ok("y".parse()?) }), line!());
    let (direct, direct_line) = (BadNumber::from("z".parse::<u8>().unwrap_err()), line!());
    let (variant, variant_line) = (AppError::from("w".parse::<f32>().unwrap_err()), line!());
    vec![
        (number.location, number.to_string(), number_line),
        (text.location(), text.to_string(), text_line),
        (float.location(), float.to_string(), float_line),
        (direct.location, direct.to_string(), direct_line),
        (variant.location(), variant.to_string(), variant_line),
    ]
}

#[test]
fn location_is_where_the_error_was_converted() {
    for (location, text, line) in converted() {
        assert_eq!((location.file(), location.line()), (file!(), line), "{text}");
        assert!(
            text.ends_with(&format!(" at {}:{}:{}", file!(), line, location.column())),
            "{text}"
        );
    }
}
