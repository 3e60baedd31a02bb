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
#[error("pos \u{2066}{0}\u{2069} \x41\t\u{e9}\
         continued")]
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
    assert_eq!(
        WidthAndPrecision(1.25, 6, 1).to_string(),
        "[   1.2] [1.2] [001.25] [c     ]"
    );
    assert_eq!(WidthFromFieldZero(4, 7).to_string(), "[   7] [0007]");
    assert_eq!(Star(1.23456).to_string(), "[1.2] [1.235]");
    assert_eq!(NamedCounts { value: 1.5, width: 5, prec: 2 }.to_string(), "[  1.5] [1.50]");
}
