//! Carries one expansion across the engine's C ABI: the item's tokens are encoded into
//! the engine's input buffer, the engine answers with an output buffer, and that is
//! decoded back into tokens (the format is described in
//! `core/include/torvane/wire_tags.def`).
//!
//! Spans and literals never cross: the encoder keeps every input span and literal in
//! tables, the buffers refer to them by number, and the decoder looks them up again.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::panic::{self, AssertUnwindSafe};
use std::{ptr, slice};

/// Record tags, generated from `wire_tags.def` by the build script.
#[allow(dead_code)]
mod tag {
    include!(concat!(env!("OUT_DIR"), "/wire_tags.rs"));
}

/// Span-id flags of the engine's output, generated from `torvane.h` by the build script.
#[allow(dead_code)]
mod flag {
    include!(concat!(env!("OUT_DIR"), "/abi_flags.rs"));
}

extern "C" {
    fn torvane_derive_error(
        input: *const u8,
        input_len: usize,
        out: *mut *mut u8,
        out_len: *mut usize,
    );
    fn torvane_free(buffer: *mut u8, len: usize);
    fn torvane_internal_error_message() -> *const std::os::raw::c_char;
}

/// Characters that `Punct::new` accepts.
const PUNCT_CHARS: &str = "!#$%&'*+,-./:;<=>?@^|~";

pub fn derive_error(input: TokenStream) -> TokenStream {
    // Decoding only fails by returning `None`; the guard turns a panic of the compiler's
    // token constructors on text they reject into the same error instead of a crash.
    panic::catch_unwind(AssertUnwindSafe(|| expand(input)))
        .ok()
        .flatten()
        .unwrap_or_else(internal_error)
}

fn expand(input: TokenStream) -> Option<TokenStream> {
    let input = Input::encode(input)?;
    let output = EngineOutput::expand(&input.bytes)?;
    decode(output.bytes(), &input)
}

/// The encoded item and the tables its span ids and literal numbers refer to.
struct Input {
    bytes: Vec<u8>,
    /// Span id `n` is `spans[n - 1]`; id 0 is the call site.
    spans: Vec<Span>,
    /// Literal number `n` is `literals[n - 1]`.
    literals: Vec<Literal>,
    /// The `$crate` identifiers of the input with their span ids. The wire format only
    /// knows identifier text and `Ident::new` rejects `$crate`, so it crosses as `crate`
    /// (the same kind of path root to the engine) and the original comes back by span.
    dollar_crates: Vec<(u32, Ident)>,
}

impl Input {
    /// Walks the stream with an explicit stack of group iterators, so nesting depth
    /// costs heap, not stack. `None` only for text longer than the format can hold.
    fn encode(stream: TokenStream) -> Option<Input> {
        let mut input = Input {
            bytes: Vec::new(),
            spans: Vec::new(),
            literals: Vec::new(),
            dollar_crates: Vec::new(),
        };
        let mut stack = vec![stream.into_iter()];
        while let Some(top) = stack.last_mut() {
            let Some(tree) = top.next() else {
                stack.pop();
                if !stack.is_empty() {
                    input.bytes.push(tag::CLOSE);
                }
                continue;
            };
            match tree {
                TokenTree::Group(group) => {
                    input.bytes.push(tag::OPEN);
                    input.bytes.push(delimiter_byte(group.delimiter()));
                    input.spans.push(group.span());
                    input.spans.push(group.span_open());
                    input.spans.push(group.span_close());
                    stack.push(group.stream().into_iter());
                }
                TokenTree::Ident(ident) => {
                    let text = ident.to_string();
                    match text.strip_prefix("r#") {
                        Some(name) => input.record_text(tag::RAW_IDENT, name)?,
                        None if text == "$crate" => {
                            input.record_text(tag::IDENT, "crate")?;
                            let id = u32::try_from(input.spans.len() + 1).ok()?;
                            input.dollar_crates.push((id, ident.clone()));
                        }
                        None => input.record_text(tag::IDENT, &text)?,
                    }
                    input.spans.push(ident.span());
                }
                TokenTree::Punct(punct) => {
                    input.bytes.push(match punct.spacing() {
                        Spacing::Alone => tag::PUNCT_ALONE,
                        Spacing::Joint => tag::PUNCT_JOINT,
                    });
                    input.bytes.push(u8::try_from(punct.as_char()).ok()?);
                    input.spans.push(punct.span());
                }
                TokenTree::Literal(literal) => {
                    input.record_text(tag::LITERAL, &literal.to_string())?;
                    input.spans.push(literal.span());
                    input.literals.push(literal);
                }
            }
        }
        Some(input)
    }

    fn record_text(&mut self, tag: u8, text: &str) -> Option<()> {
        self.bytes.push(tag);
        self.bytes.extend_from_slice(&u32::try_from(text.len()).ok()?.to_le_bytes());
        self.bytes.extend_from_slice(text.as_bytes());
        Some(())
    }

    /// An id with `RESOLVED_AT_CALL_SITE` set points where the rest of it does and
    /// resolves names at the call site.
    fn span(&self, id: u32) -> Option<Span> {
        let span = match id & !flag::RESOLVED_AT_CALL_SITE {
            0 => Span::call_site(),
            at => *self.spans.get(usize::try_from(at - 1).ok()?)?,
        };
        if id & flag::RESOLVED_AT_CALL_SITE == 0 {
            return Some(span);
        }
        Some(span.resolved_at(Span::call_site()))
    }

    /// The input's `$crate` that crossed as `crate` with span id `id`, if any.
    fn dollar_crate(&self, id: u32) -> Option<&Ident> {
        self.dollar_crates.iter().find(|(at, _)| *at == id).map(|(_, ident)| ident)
    }

    fn literal(&self, number: u32) -> Option<&Literal> {
        self.literals.get(usize::try_from(number.checked_sub(1)?).ok()?)
    }
}

fn delimiter_byte(delimiter: Delimiter) -> u8 {
    match delimiter {
        Delimiter::Parenthesis => 0,
        Delimiter::Brace => 1,
        Delimiter::Bracket => 2,
        Delimiter::None => 3,
    }
}

fn delimiter_from_byte(byte: u8) -> Option<Delimiter> {
    Some(match byte {
        0 => Delimiter::Parenthesis,
        1 => Delimiter::Brace,
        2 => Delimiter::Bracket,
        3 => Delimiter::None,
        _ => return None,
    })
}

/// The engine's answer, freed by the engine when dropped.
struct EngineOutput {
    data: *mut u8,
    len: usize,
}

impl EngineOutput {
    /// `None` only when the engine could not allocate even an error answer.
    fn expand(input: &[u8]) -> Option<EngineOutput> {
        let mut data = ptr::null_mut();
        let mut len = 0;
        // SAFETY: the input slice is valid for the call; the engine writes both outputs
        // and never unwinds.
        unsafe { torvane_derive_error(input.as_ptr(), input.len(), &mut data, &mut len) };
        if data.is_null() {
            return None;
        }
        Some(EngineOutput { data, len })
    }

    fn bytes(&self) -> &[u8] {
        // SAFETY: the engine hands out `len` initialised bytes at `data`, valid until
        // `torvane_free`.
        unsafe { slice::from_raw_parts(self.data, self.len) }
    }
}

impl Drop for EngineOutput {
    fn drop(&mut self) {
        // SAFETY: the buffer came from `torvane_derive_error` and is freed only here.
        unsafe { torvane_free(self.data, self.len) }
    }
}

/// A bounds-checked view of the output buffer.
struct Reader<'a> {
    bytes: &'a [u8],
}

impl<'a> Reader<'a> {
    fn byte(&mut self) -> Option<u8> {
        let (&first, rest) = self.bytes.split_first()?;
        self.bytes = rest;
        Some(first)
    }

    fn u32(&mut self) -> Option<u32> {
        if self.bytes.len() < 4 {
            return None;
        }
        let (head, rest) = self.bytes.split_at(4);
        self.bytes = rest;
        Some(u32::from_le_bytes([head[0], head[1], head[2], head[3]]))
    }

    fn text(&mut self) -> Option<&'a str> {
        let len = usize::try_from(self.u32()?).ok()?;
        if self.bytes.len() < len {
            return None;
        }
        let (head, rest) = self.bytes.split_at(len);
        self.bytes = rest;
        std::str::from_utf8(head).ok()
    }
}

/// An open group of the output whose contents are still being read.
struct Frame {
    delimiter: Delimiter,
    span: Span,
    trees: Vec<TokenTree>,
}

/// Rebuilds the engine's output; `None` for any malformed buffer (unknown tag, bad span
/// id or literal number, unbalanced groups, text the token constructors would reject).
fn decode(bytes: &[u8], input: &Input) -> Option<TokenStream> {
    let mut reader = Reader { bytes };
    let mut stack = vec![Frame {
        delimiter: Delimiter::None,
        span: Span::call_site(),
        trees: Vec::new(),
    }];
    while !reader.bytes.is_empty() {
        let record = reader.byte()?;
        let tree: TokenTree = match record {
            tag::IDENT | tag::RAW_IDENT => {
                let text = reader.text()?;
                let id = reader.u32()?;
                let raw = record == tag::RAW_IDENT;
                match input.dollar_crate(id) {
                    Some(original) if text == "crate" && !raw => original.clone().into(),
                    _ => ident(text, raw, input.span(id)?)?.into(),
                }
            }
            tag::PUNCT_ALONE | tag::PUNCT_JOINT => {
                let ch = char::from(reader.byte()?);
                if !PUNCT_CHARS.contains(ch) {
                    return None;
                }
                let spacing = match record {
                    tag::PUNCT_JOINT => Spacing::Joint,
                    _ => Spacing::Alone,
                };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(input.span(reader.u32()?)?);
                punct.into()
            }
            tag::LITERAL => {
                let mut literal: Literal = reader.text()?.parse().ok()?;
                literal.set_span(input.span(reader.u32()?)?);
                literal.into()
            }
            tag::COPY_LITERAL => {
                let mut literal = input.literal(reader.u32()?)?.clone();
                literal.set_span(input.span(reader.u32()?)?);
                literal.into()
            }
            tag::OPEN => {
                let delimiter = delimiter_from_byte(reader.byte()?)?;
                let span = input.span(reader.u32()?)?;
                stack.push(Frame {
                    delimiter,
                    span,
                    trees: Vec::new(),
                });
                continue;
            }
            tag::CLOSE => {
                if stack.len() < 2 {
                    return None;
                }
                let frame = stack.pop()?;
                let mut group = Group::new(frame.delimiter, frame.trees.into_iter().collect());
                group.set_span(frame.span);
                group.into()
            }
            _ => return None,
        };
        stack.last_mut()?.trees.push(tree);
    }
    if stack.len() != 1 {
        return None;
    }
    Some(stack.pop()?.trees.into_iter().collect())
}

/// Checks what can be checked without Unicode tables, so that the constructors do not
/// panic on ASCII text that is no identifier; other text is left to them.
fn ident(text: &str, raw: bool, span: Span) -> Option<Ident> {
    let mut chars = text.chars();
    let first_ok = matches!(chars.next(), Some(c) if c == '_' || c.is_ascii_alphabetic() || !c.is_ascii());
    if !first_ok || !chars.all(|c| c == '_' || c.is_ascii_alphanumeric() || !c.is_ascii()) {
        return None;
    }
    if !raw {
        return Some(Ident::new(text, span));
    }
    if matches!(text, "_" | "crate" | "self" | "super" | "Self") {
        return None;
    }
    Some(Ident::new_raw(text, span))
}

/// `::core::compile_error! { "…" }` at the call site with the engine's internal error
/// message, for when the bridge itself cannot complete an expansion: the engine's answer
/// was malformed or the input could not be encoded. Never expected in practice.
fn internal_error() -> TokenStream {
    let span = Span::call_site();
    // SAFETY: the engine returns static NUL-terminated text.
    let text = unsafe { std::ffi::CStr::from_ptr(torvane_internal_error_message()) };
    let message = TokenTree::Literal(Literal::string(&text.to_string_lossy()));
    let message = TokenStream::from(message);
    [
        Punct::new(':', Spacing::Joint).into(),
        Punct::new(':', Spacing::Alone).into(),
        Ident::new("core", span).into(),
        Punct::new(':', Spacing::Joint).into(),
        Punct::new(':', Spacing::Alone).into(),
        Ident::new("compile_error", span).into(),
        Punct::new('!', Spacing::Alone).into(),
        TokenTree::Group(Group::new(Delimiter::Brace, message)),
    ]
    .into_iter()
    .collect()
}
