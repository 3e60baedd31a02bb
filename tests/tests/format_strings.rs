//! Format literals through rustc: written as the user spelled them (escapes, raw strings,
//! bidirectional controls written as escapes), placeholder names with Unicode letters,
//! and widths and precisions taken from fields by position.
#![deny(warnings)]

use torvane::Error;

#[derive(Debug, Error)]
#[error("name \u{202E}{name}\u{202C}")]
struct BidiNamed {
    name: &'static str,
}

#[derive(Debug, Error)]
#[error(
    "pos \u{2066}{0}\u{2069} \x41\t\u{e9}\
         continued"
)]
struct BidiPositional(u8);

#[derive(Debug, Error)]
#[error(r#"raw "{0}" \n {{}}"#)]
struct Raw(u8);

#[derive(Debug, Error)]
#[error("\x7b0\u{7d} and {{0}}")]
struct EscapedBraces(u8);

#[test]
fn literals_print_as_written() {
    assert_eq!(BidiNamed { name: "n" }.to_string(), "name \u{202E}n\u{202C}");
    assert_eq!(BidiPositional(7).to_string(), "pos \u{2066}7\u{2069} A\t\u{e9}continued");
    assert_eq!(Raw(3).to_string(), "raw \"3\" \\n {}");
    assert_eq!(EscapedBraces(5).to_string(), "5 and {0}");
}

#[derive(Debug, Error)]
#[error("{größe} {naïve:?} {größe:>4}")]
struct Unicode {
    größe: u32,
    naïve: &'static str,
}

#[derive(Debug, Error)]
#[error("{\u{67}röße}")]
struct UnicodeEscaped {
    größe: u32,
}

#[test]
fn unicode_placeholder_names() {
    assert_eq!(Unicode { größe: 3, naïve: "x" }.to_string(), "3 \"x\"    3");
    assert_eq!(UnicodeEscaped { größe: 4 }.to_string(), "4");
}

#[derive(Debug, Error)]
#[error("[{0:1$}] then {2}")]
struct Width(u32, usize, u8);

#[derive(Debug, Error)]
#[error("[{0:>1$.2$}] [{0:.2$}] [{0:01$}] [{:1$}]", 'c')]
struct WidthAndPrecision(f64, usize, usize);

#[derive(Debug, Error)]
#[error("[{1:0$}] [{1:00$}]")]
struct WidthFromFieldZero(usize, u8);

#[derive(Debug, Error)]
#[error("[{0:.*}] [{0:.*}]", 1, 3)]
struct Star(f64);

#[derive(Debug, Error)]
#[error("[{value:width$}] [{value:.prec$}]")]
struct NamedCounts {
    value: f64,
    width: usize,
    prec: usize,
}

#[test]
fn widths_and_precisions() {
    assert_eq!(Width(7, 5, 2).to_string(), "[    7] then 2");
    assert_eq!(WidthAndPrecision(1.25, 6, 1).to_string(), "[   1.2] [1.2] [001.25] [c     ]");
    assert_eq!(WidthFromFieldZero(4, 7).to_string(), "[   7] [0007]");
    assert_eq!(Star(1.23456).to_string(), "[1.2] [1.235]");
    assert_eq!(NamedCounts { value: 1.5, width: 5, prec: 2 }.to_string(), "[  1.5] [1.50]");
}

// Raw and keyword names: a placeholder names its field by the field's identifier, written
// with `r#` or without (format strings themselves take no `r#`), and prints that field
// whatever the other fields and the user's arguments are called. Only an argument the
// user names exactly as the placeholder does takes its place.
#[derive(Debug, Error)]
#[error("type={r#type} r_type={r_type}")]
struct RawBesideItsPrefixedName {
    r#type: u8,
    r_type: u8,
}

#[derive(Debug, Error)]
#[error("{r#type} {r_type}", r_type = "argument")]
struct RawBesideArgument {
    r#type: u8,
}

#[derive(Debug, Error)]
#[error("{type} {type:?} [{r#type:>3}] [{n:type$}]")]
struct KeywordWithoutPrefix {
    r#type: usize,
    n: u8,
}

#[derive(Debug, Error)]
#[error("{type}", r#type = "argument")]
struct KeywordArgument {
    r#type: u8,
}

#[derive(Debug, Error)]
enum KeywordVariants {
    #[error("{async}/{r#await}/{r#match:?}")]
    Named { r#async: u8, r#await: u8, r#match: &'static str },
    #[error("{0} {_0} [{1:0$}]", _0 = "argument")]
    PositionalBesideArgument(usize, u8),
}

// A keyword that names no field is what it names where the literal is (in a module of its
// own, as patterns would take the constant for the fields above).
mod keyword_no_field {
    #[allow(non_upper_case_globals)]
    const r#type: &str = "constant";

    #[derive(Debug, torvane::Error)]
    #[error("{type}")]
    pub struct KeywordNoField;
}
use keyword_no_field::KeywordNoField;

#[test]
fn raw_and_keyword_names() {
    let cases: [(&dyn std::error::Error, &str); 7] = [
        (&RawBesideItsPrefixedName { r#type: 1, r_type: 2 }, "type=1 r_type=2"),
        (&RawBesideArgument { r#type: 1 }, "1 argument"),
        (&KeywordWithoutPrefix { r#type: 4, n: 7 }, "4 4 [  4] [   7]"),
        (&KeywordArgument { r#type: 1 }, "argument"),
        (&KeywordVariants::Named { r#async: 1, r#await: 2, r#match: "m" }, "1/2/\"m\""),
        (&KeywordVariants::PositionalBesideArgument(3, 9), "3 argument [  9]"),
        (&KeywordNoField, "constant"),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), expected);
    }
}

// Fields that only a nested format string captures inline are bound for it.
#[derive(Debug, Error)]
#[error("{}", format!("{code}/{{kind}}/{type:>2}"))]
struct CapturedByNestedFormat {
    code: u16,
    r#type: u8,
    kind: u8,
}

#[derive(Debug, Error)]
enum CapturedInVariant {
    #[error("{}", concat_names(format_args!("{name}-{count}")))]
    Named { name: &'static str, count: u8, unused: u8 },
}

fn concat_names(args: std::fmt::Arguments<'_>) -> String {
    args.to_string()
}

#[test]
fn nested_format_strings_capture_fields() {
    let cases: [(&dyn std::error::Error, &str); 2] = [
        (&CapturedByNestedFormat { code: 404, r#type: 7, kind: 0 }, "404/{kind}/ 7"),
        (&CapturedInVariant::Named { name: "n", count: 2, unused: 0 }, "n-2"),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), expected);
    }
}
