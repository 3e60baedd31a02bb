//! The bridge of torvane-impl (`torvane-impl/src/bridge.rs`, compiled here as it is
//! there) on the output buffers of the bridge rule table
//! (`torvane-impl/core/tests/bridge_rules.cases`), which the engine's wire tests also run
//! through the fuzz targets' copy of the rules. In place of the engine, the C ABI below
//! answers with the buffer of the case at hand.

#[allow(dead_code)]
#[path = "../../../torvane-impl/src/bridge.rs"]
mod bridge;

use proc_macro::TokenStream;
use std::cell::RefCell;
use std::fmt::Write as _;
use std::os::raw::c_char;

const CASES: &str = include_str!("../../../torvane-impl/core/tests/bridge_rules.cases");
const TAGS: &str = include_str!("../../../torvane-impl/core/include/torvane/wire_tags.def");

thread_local! {
    /// The buffer that the engine's stand-in answers with.
    static ANSWER: RefCell<Vec<u8>> = const { RefCell::new(Vec::new()) };
}

#[no_mangle]
extern "C" fn torvane_derive_error(
    _input: *const u8,
    _len: usize,
    out: *mut *mut u8,
    out_len: *mut usize,
) {
    let answer = ANSWER.with(|a| a.borrow().clone()).into_boxed_slice();
    // SAFETY: the bridge passes pointers to its two outputs.
    unsafe {
        *out_len = answer.len();
        *out = Box::into_raw(answer).cast::<u8>();
    }
}

#[no_mangle]
extern "C" fn torvane_free(buffer: *mut u8, len: usize) {
    // SAFETY: `buffer` and `len` are a boxed slice that `torvane_derive_error` gave out.
    drop(unsafe { Box::from_raw(std::ptr::slice_from_raw_parts_mut(buffer, len)) });
}

#[no_mangle]
extern "C" fn torvane_internal_error_message() -> *const c_char {
    b"internal error in #[derive(Error)]\0".as_ptr().cast()
}

/// Every case of the table, decoded by the bridge against the input `x "literal"` (span
/// ids 0 to 2, one literal), as an array of `(line, accept, accepted, decoded)`: the
/// table's line, whether the table says the bridge accepts the buffer, whether it did,
/// and the tokens it decoded (or its error) as text.
#[proc_macro]
pub fn decoded_cases(_: TokenStream) -> TokenStream {
    let mut out = String::from("[");
    for (index, line) in CASES.lines().enumerate() {
        let (accept, buffer) = match parse_case(line) {
            Ok(Some(case)) => case,
            Ok(None) => continue,
            Err(e) => panic!("bridge_rules.cases:{}: {e}", index + 1),
        };
        ANSWER.with(|a| *a.borrow_mut() = buffer);
        let input: TokenStream = "x \"literal\"".parse().expect("the input tokens");
        let decoded = bridge::derive_error(input).to_string();
        let accepted = !decoded.contains("compile_error");
        let _ = write!(out, "({}, {accept}, {accepted}, {decoded:?}),", index + 1);
    }
    out.push(']');
    out.parse().expect("the array of cases")
}

/// A line of the table: `accept` or `reject` and the buffer; `None` for a comment, an
/// empty line or a buffer that rustc itself rejects.
fn parse_case(line: &str) -> Result<Option<(bool, Vec<u8>)>, String> {
    let mut words = Words { rest: without_comment(line).trim() };
    let accept = match words.next()? {
        None | Some(Word::Name("rustc-rejects")) => return Ok(None),
        Some(Word::Name("accept")) => true,
        Some(Word::Name("reject")) => false,
        Some(_) => return Err("a case starts with accept, reject or rustc-rejects".to_string()),
    };
    let mut buffer = Vec::new();
    while let Some(word) = words.next()? {
        match word {
            Word::Name(name) => buffer.push(tag(name).ok_or(format!("no tag {name}"))?),
            Word::Byte(b) => buffer.push(b),
            Word::Number(n) => buffer.extend_from_slice(&n.to_le_bytes()),
            Word::Text(text) => {
                buffer.extend_from_slice(&(text.len() as u32).to_le_bytes());
                buffer.extend_from_slice(&text);
            }
        }
    }
    Ok(Some((accept, buffer)))
}

/// The line up to a `#` outside quoted text.
fn without_comment(line: &str) -> &str {
    let mut inside = false;
    let mut escaped = false;
    for (at, b) in line.bytes().enumerate() {
        match (escaped, b) {
            (true, _) => escaped = false,
            (false, b'\\') => escaped = inside,
            (false, b'"') => inside = !inside,
            (false, b'#') if !inside => return &line[..at],
            _ => {}
        }
    }
    line
}

/// The value of the tag `name` in `wire_tags.def`.
fn tag(name: &str) -> Option<u8> {
    TAGS.lines().find_map(|line| {
        let inner = line.trim().strip_prefix("TORVANE_WIRE_TAG(")?.strip_suffix(')')?;
        let (n, value) = inner.split_once(',')?;
        if n.trim() == name {
            value.trim().parse().ok()
        } else {
            None
        }
    })
}

enum Word<'a> {
    Name(&'a str),
    Byte(u8),
    Number(u32),
    Text(Vec<u8>),
}

/// The words of a case, as the table's header describes them.
struct Words<'a> {
    rest: &'a str,
}

impl<'a> Words<'a> {
    fn next(&mut self) -> Result<Option<Word<'a>>, String> {
        let rest = self.rest.trim_start();
        if rest.is_empty() {
            return Ok(None);
        }
        if let Some(quoted) = rest.strip_prefix('"') {
            let mut text = Vec::new();
            let mut chars = quoted.char_indices();
            while let Some((at, c)) = chars.next() {
                match c {
                    '"' => {
                        self.rest = &quoted[at + 1..];
                        return Ok(Some(Word::Text(text)));
                    }
                    '\\' => match chars.next() {
                        Some((_, e @ ('"' | '\\'))) => text.push(e as u8),
                        Some((x, 'x')) => {
                            let hex = quoted.get(x + 1..x + 3).ok_or("cut short \\x")?;
                            text.push(u8::from_str_radix(hex, 16).map_err(|e| e.to_string())?);
                            chars.next();
                            chars.next();
                        }
                        _ => return Err("unknown escape".to_string()),
                    },
                    c => text.extend_from_slice(c.encode_utf8(&mut [0; 4]).as_bytes()),
                }
            }
            return Err("unterminated text".to_string());
        }
        let end = rest.find(char::is_whitespace).unwrap_or(rest.len());
        let (word, tail) = rest.split_at(end);
        self.rest = tail;
        if let Some(byte) = word.strip_prefix("byte:") {
            return byte.parse().map(|b| Some(Word::Byte(b))).map_err(|e| format!("{word}: {e}"));
        }
        if word.as_bytes()[0].is_ascii_digit() {
            return word.parse().map(|n| Some(Word::Number(n))).map_err(|e| format!("{word}: {e}"));
        }
        Ok(Some(Word::Name(word)))
    }
}
