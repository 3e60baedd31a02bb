//! Carries one expansion across the engine's C ABI: the item's tokens are encoded into
//! the engine's input buffer, the engine answers with an output buffer, and that is
//! decoded back into tokens (the format is described in
//! `core/include/torvane/wire_tags.def`).
//!
//! Spans and literals never cross: the encoder keeps every input span and literal in
//! tables, the buffers refer to them by number, and the decoder looks them up again.
//!
//! Proc macros are built without optimisation unless the user asks otherwise, so both
//! directions are written for unoptimised code, where every helper is a call: flat loops,
//! records taken apart by slice patterns, integers read by a macro, single bytes pushed
//! rather than short slices extended, and token text written straight into the buffer.
//! The engine answers with each group's trees as a run of records that comes after the
//! runs of the groups inside it, so each group's stream is built in one loop over its
//! records, with no list of trees in between, and a repeated identifier as the number
//! of its first, which is copied rather than made again from text. Nesting depth costs
//! heap, not stack: a stack of group iterators when encoding, of built groups when
//! decoding.
// Hence the helpers that run per tree are inlined even there, and a record's bytes are
// named one letter each by the slice pattern that takes it apart.
#![allow(clippy::inline_always, clippy::many_single_char_names)]

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::fmt::{self, Write as _};
use std::panic::{self, AssertUnwindSafe};
use std::{ptr, slice, str};

/// Record tags, generated from `wire_tags.def` by the build script.
#[allow(dead_code)]
mod tag {
    include!(concat!(env!("OUT_DIR"), "/wire_tags.rs"));
}

/// Span-id flags of the engine's output, generated from `torvane.h` by the build script,
/// with the values as written there.
#[allow(dead_code, clippy::unreadable_literal)]
mod flag {
    include!(concat!(env!("OUT_DIR"), "/abi_flags.rs"));
}

/// The little-endian `u32` of four bytes, as a `usize`.
macro_rules! le32 {
    ($a:expr, $b:expr, $c:expr, $d:expr) => {
        ($a as usize) | ($b as usize) << 8 | ($c as usize) << 16 | ($d as usize) << 24
    };
}

/// The value of an `Option`, or `None` returned from the enclosing function: `?` without
/// the call to `Try::branch` that unoptimised code makes for it.
macro_rules! some {
    ($option:expr) => {
        match $option {
            Some(value) => value,
            None => return None,
        }
    };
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
    let output = EngineOutput::expand(&input.bytes.0)?;
    decode(output.bytes(), &input)
}

/// The input buffer; token text is formatted straight into it.
struct Buffer(Vec<u8>);

impl fmt::Write for Buffer {
    fn write_str(&mut self, text: &str) -> fmt::Result {
        self.0.extend_from_slice(text.as_bytes());
        Ok(())
    }
}

impl Buffer {
    /// Appends a record of two bytes. Unoptimised code pushes single bytes for a fraction
    /// of what `extend_from_slice` costs on a short slice.
    fn put2(&mut self, first: u8, second: u8) {
        self.0.push(first);
        self.0.push(second);
    }

    /// Starts a text record; `end_text` fills in its length.
    fn start_text(&mut self, tag: u8) -> usize {
        let start = self.0.len();
        self.put2(tag, 0);
        self.put2(0, 0);
        self.0.push(0);
        start
    }

    fn end_text(&mut self, start: usize) -> Option<()> {
        let len = some!(u32::try_from(self.0.len() - start - 5).ok());
        match self.0[start..] {
            [_, ref mut a, ref mut b, ref mut c, ref mut d, ..] => {
                [*a, *b, *c, *d] = len.to_le_bytes();
                Some(())
            }
            _ => None,
        }
    }
}

/// The encoded item and the tables its span ids and literal numbers refer to.
struct Input {
    bytes: Buffer,
    /// Span id `n` is `spans[n]`; `spans[0]` is the call site. A boxed slice, which
    /// unoptimised code indexes without a call.
    spans: Box<[Span]>,
    /// Literal number `n` is `literals[n - 1]`.
    literals: Vec<Literal>,
    /// The `$crate` identifiers of the input by ascending span id. The wire format only
    /// knows identifier text and `Ident::new` rejects `$crate`, so it crosses as `crate`
    /// (the same kind of path root to the engine) and the original comes back by span.
    dollar_crates: Vec<(usize, Ident)>,
}

impl Input {
    /// Walks the stream with an explicit stack of group iterators. `None` only for text
    /// longer than the format can hold.
    fn encode(stream: TokenStream) -> Option<Input> {
        // Room for the records and spans of a typical item, so that they rarely grow.
        let mut bytes = Buffer(Vec::with_capacity(4096));
        let mut spans = Vec::with_capacity(1024);
        spans.push(Span::call_site());
        let mut literals = Vec::new();
        let mut dollar_crates = Vec::new();
        let mut stack = vec![stream.into_iter()];
        while let Some(top) = stack.last_mut() {
            let tree = if let Some(tree) = top.next() {
                tree
            } else {
                stack.pop();
                if !stack.is_empty() {
                    bytes.0.push(tag::CLOSE);
                }
                continue;
            };
            match tree {
                TokenTree::Group(group) => {
                    bytes.put2(tag::OPEN, delimiter_byte(group.delimiter()));
                    spans.push(group.span());
                    spans.push(group.span_open());
                    spans.push(group.span_close());
                    stack.push(group.stream().into_iter());
                }
                TokenTree::Ident(ident) => {
                    let start = bytes.start_text(tag::IDENT);
                    some!(write!(bytes, "{ident}").ok());
                    let text = start + 5;
                    match bytes.0[text..] {
                        [b'r', b'#', ..] => {
                            bytes.0[start] = tag::RAW_IDENT;
                            bytes.0.drain(text..text + 2);
                        }
                        [b'$', b'c', b'r', b'a', b't', b'e'] => {
                            bytes.0.remove(text);
                            dollar_crates.push((spans.len(), ident.clone()));
                        }
                        _ => {}
                    }
                    some!(bytes.end_text(start));
                    spans.push(ident.span());
                }
                TokenTree::Punct(punct) => {
                    let spacing = match punct.spacing() {
                        Spacing::Alone => tag::PUNCT_ALONE,
                        Spacing::Joint => tag::PUNCT_JOINT,
                    };
                    bytes.put2(spacing, some!(u8::try_from(punct.as_char()).ok()));
                    spans.push(punct.span());
                }
                TokenTree::Literal(literal) => {
                    let start = bytes.start_text(tag::LITERAL);
                    some!(write!(bytes, "{literal}").ok());
                    some!(bytes.end_text(start));
                    spans.push(literal.span());
                    literals.push(literal);
                }
            }
        }
        Some(Input { bytes, spans: spans.into_boxed_slice(), literals, dollar_crates })
    }

    /// The span with id `id`; an id with `RESOLVED_AT_CALL_SITE` set points where the rest
    /// of it does and resolves names at the call site. Inlined even in unoptimised code:
    /// it runs for every tree of the output.
    #[inline(always)]
    fn span(&self, id: usize) -> Option<Span> {
        let at = id & !(flag::RESOLVED_AT_CALL_SITE as usize);
        if at >= self.spans.len() {
            return None;
        }
        let span = self.spans[at];
        if at == id {
            return Some(span);
        }
        Some(span.resolved_at(Span::call_site()))
    }

    /// The span of an identifier with span id `id`, resolving names at `resolved_at` when
    /// given.
    #[inline(always)]
    fn ident_span(&self, id: usize, resolved_at: Option<Span>) -> Option<Span> {
        let span = some!(self.span(id));
        match resolved_at {
            Some(resolution) => Some(span.resolved_at(resolution)),
            None => Some(span),
        }
    }

    /// The input's `$crate` that crossed as `crate` with span id `id`, if any; only looked
    /// up for an identifier that `may_be` one.
    #[inline(always)]
    fn dollar_crate(&self, may_be: bool, id: usize) -> Option<&Ident> {
        if !may_be {
            return None;
        }
        let found = self.dollar_crates.binary_search_by_key(&id, |entry| entry.0);
        match found {
            Ok(at) => Some(&self.dollar_crates[at].1),
            Err(_) => None,
        }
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

/// Rebuilds the engine's output run by run; `None` for any malformed buffer (unknown tag,
/// bad span id, literal or identifier number, a group placed before it is built or never
/// placed, text that is not UTF-8 or no literal). The token constructors check identifier
/// and punctuation text themselves and panic on text they reject, which `derive_error`
/// turns into the same error.
fn decode(bytes: &[u8], input: &Input) -> Option<TokenStream> {
    let mut decoder = Decoder {
        rest: bytes,
        input,
        built: Vec::new(),
        // Room for the distinct identifiers of a typical answer, so that it rarely grows.
        idents: Vec::with_capacity(bytes.len() / 64),
        failed: false,
    };
    loop {
        // Each record is taken off the front by a slice pattern: one length check per
        // record and no index checks, which unoptimised code would make per byte.
        match *decoder.rest {
            [tag::GROUP, delimiter, a, b, c, d, e, f, g, h, ref tail @ ..] => {
                decoder.rest = tail;
                let delimiter = match delimiter {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    _ => return None,
                };
                let span = some!(input.span(le32!(a, b, c, d)));
                let mut group = Group::new(delimiter, some!(decoder.run(le32!(e, f, g, h))));
                group.set_span(span);
                decoder.built.push(group);
            }
            [tag::STREAM, a, b, c, d, ref tail @ ..] => {
                decoder.rest = tail;
                let stream = some!(decoder.run(le32!(a, b, c, d)));
                if !decoder.rest.is_empty() || !decoder.built.is_empty() {
                    return None;
                }
                return Some(stream);
            }
            _ => return None,
        }
    }
}

/// Where decoding an output buffer stands.
struct Decoder<'a> {
    /// The records not yet decoded.
    rest: &'a [u8],
    input: &'a Input,
    /// The groups built and not yet placed, the latest last.
    built: Vec<Group>,
    /// Identifier number `n` is `idents[n]`, and whether it may stand for a `$crate`.
    idents: Vec<(Ident, bool)>,
    /// Set by a malformed record, which ends the run.
    failed: bool,
}

impl Decoder<'_> {
    /// The stream of the run's next `count` trees. They go to the stream as they are
    /// decoded, with no list in between.
    fn run(&mut self, count: usize) -> Option<TokenStream> {
        let stream = Run { decoder: self, left: count }.collect();
        if self.failed {
            return None;
        }
        Some(stream)
    }

    /// The next tree; `None` for a malformed record. Inlined even in unoptimised code
    /// into the two loops that take trees, as a call per tree costs.
    #[inline(always)]
    fn tree(&mut self) -> Option<TokenTree> {
        let input = self.input;
        // Where the identifier resolves names, from a `ResolvedAt` record before it.
        let mut resolved_at = None;
        loop {
            let rest = self.rest;
            let tree = match *rest {
                [kind @ (tag::PUNCT_ALONE | tag::PUNCT_JOINT), ch, a, b, c, d, ref tail @ ..] => {
                    self.rest = tail;
                    let spacing = match kind {
                        tag::PUNCT_JOINT => Spacing::Joint,
                        _ => Spacing::Alone,
                    };
                    // `Punct::new` panics on a character that is no punctuation.
                    let mut punct = Punct::new(ch as char, spacing);
                    punct.set_span(some!(input.span(le32!(a, b, c, d))));
                    TokenTree::Punct(punct)
                }
                [tag::SAME_IDENT, a, b, c, d, e, f, g, h, ref tail @ ..] => {
                    self.rest = tail;
                    let id = le32!(e, f, g, h);
                    let (ident, dollar) = some!(self.idents.get(le32!(a, b, c, d)));
                    if let Some(original) = input.dollar_crate(*dollar, id) {
                        return Some(TokenTree::Ident(original.clone()));
                    }
                    let mut ident = ident.clone();
                    ident.set_span(some!(input.ident_span(id, resolved_at)));
                    TokenTree::Ident(ident)
                }
                [tag::NESTED, ref tail @ ..] => {
                    self.rest = tail;
                    TokenTree::Group(some!(self.built.pop()))
                }
                [kind @ (tag::IDENT | tag::RAW_IDENT | tag::LITERAL), a, b, c, d, ref tail @ ..] => {
                    let n = le32!(a, b, c, d);
                    if tail.len() < n {
                        return None;
                    }
                    let text = match str::from_utf8(&tail[..n]) {
                        Ok(text) => text,
                        Err(_) => return None,
                    };
                    let id = match tail[n..] {
                        [a, b, c, d, ref tail @ ..] => {
                            self.rest = tail;
                            le32!(a, b, c, d)
                        }
                        _ => return None,
                    };
                    if kind == tag::LITERAL {
                        let mut literal = some!(literal(text));
                        literal.set_span(some!(input.span(id)));
                        TokenTree::Literal(literal)
                    } else {
                        let raw = kind == tag::RAW_IDENT;
                        TokenTree::Ident(some!(self.first_ident(text, raw, id, resolved_at)))
                    }
                }
                [tag::RESOLVED_AT, a, b, c, d, ref tail @ ..] => {
                    // Only an identifier's record may follow.
                    match *tail {
                        [tag::IDENT | tag::RAW_IDENT | tag::SAME_IDENT, ..] => {}
                        _ => return None,
                    }
                    self.rest = tail;
                    resolved_at = Some(some!(input.span(le32!(a, b, c, d))));
                    continue;
                }
                [tag::COPY_LITERAL, a, b, c, d, e, f, g, h, ref tail @ ..] => {
                    self.rest = tail;
                    let number = le32!(a, b, c, d);
                    if number == 0 || number > input.literals.len() {
                        return None;
                    }
                    let mut literal = input.literals[number - 1].clone();
                    literal.set_span(some!(input.span(le32!(e, f, g, h))));
                    TokenTree::Literal(literal)
                }
                _ => return None,
            };
            return Some(tree);
        }
    }

    /// The identifier of the next number, made from its text. The constructors check the
    /// text themselves: on text that is no identifier they panic, which `derive_error`
    /// turns into its error.
    fn first_ident(
        &mut self,
        text: &str,
        raw: bool,
        id: usize,
        resolved_at: Option<Span>,
    ) -> Option<Ident> {
        let span = some!(self.input.ident_span(id, resolved_at));
        let ident = if raw { Ident::new_raw(text, span) } else { Ident::new(text, span) };
        let dollar = !raw && !self.input.dollar_crates.is_empty() && text == "crate";
        self.idents.push((ident.clone(), dollar));
        if let Some(original) = self.input.dollar_crate(dollar, id) {
            return Some(original.clone());
        }
        Some(ident)
    }
}

/// The literal of `text`. A one-digit integer, the commonest literal of an answer (a tuple
/// field's index), is made directly: parsing goes through the compiler's lexer at
/// several times the cost, for the same token.
fn literal(text: &str) -> Option<Literal> {
    if let [digit @ b'0'..=b'9'] = *text.as_bytes() {
        return Some(Literal::u8_unsuffixed(digit - b'0'));
    }
    text.parse().ok()
}

/// The trees of one run, decoded as `TokenStream::from_iter` takes them.
struct Run<'d, 'a> {
    decoder: &'d mut Decoder<'a>,
    left: usize,
}

impl Iterator for Run<'_, '_> {
    type Item = TokenTree;

    fn next(&mut self) -> Option<TokenTree> {
        if self.left == 0 {
            return None;
        }
        self.left -= 1;
        if let Some(tree) = self.decoder.tree() {
            Some(tree)
        } else {
            self.decoder.failed = true;
            self.left = 0;
            None
        }
    }

    fn size_hint(&self) -> (usize, Option<usize>) {
        // Every tree takes a byte or more, so a malformed count asks for no more room
        // than the buffer has bytes.
        let most = self.left.min(self.decoder.rest.len());
        (most, Some(most))
    }

    /// A plain loop straight over the records: unoptimised code would otherwise go
    /// through `fold` and two closures per tree, and `next` adds a call.
    fn for_each<F: FnMut(TokenTree)>(mut self, mut f: F) {
        while self.left != 0 {
            self.left -= 1;
            if let Some(tree) = self.decoder.tree() {
                f(tree);
            } else {
                self.decoder.failed = true;
                return;
            }
        }
    }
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
