// Token sequences laid out as Rust source for people to read: the expand tool's output
// when rustfmt is not at hand, and the golden files of the engine's tests.
//
// Layout rules:
//  - a brace group that holds statements, items or match arms (the body of an `impl`,
//    `fn`, `match`, `if`, `else` or loop, an arm's block, or any group with a `;` or `=>`
//    of its own) puts each statement, item, outer attribute and arm on a line of its own,
//    indented four spaces; other brace groups stay on the line as `{ a, b }`, `{}`;
//  - `::`, `.`, a macro's `!`, an attribute's `#`, generic angle brackets and a prefix
//    `&`, `*`, `-` or `!` take no space on either side that would not be there in
//    rustfmt's output: `std::error::Error`, `&self`, `&mut x`, `Option<&T>`, `write!(f)`;
//  - `,`, `;` and `:` follow the token before them and a space follows them;
//  - an identifier or closing bracket is followed directly by `(` and `[`: `f(a: T) -> R`;
//  - other tokens are separated by one space; invisible groups show only their contents.
// Lines are never wrapped, and a `where` clause stays on its item's line.
#pragma once

#include <functional>  // std::function
#include <string>      // std::string
#include <vector>      // std::vector

#include "token/token.h"

namespace torvane::layout {

// The text that marks a run of tokens whose spans run from the start of `first` to the
// end of `last` (input spans, never the call site); `resolved_at` is the `resolved_at` of
// an identifier that makes a run of its own, else the call site.
using SpanLabel =
    std::function<std::string(token::SpanId first, token::SpanId last, token::SpanId resolved_at)>;

// The top-level items of `ts`, each from its first outer attribute to its closing brace
// or semicolon.
std::vector<token::Range> TopLevelItems(const token::TokenStream& ts);

// The tokens of `range` laid out, one line per statement, each line ending in a newline.
// With a `label`, tokens that carry input spans are marked `«tokens»label`, in runs on
// one line: tokens that all carry one span, or copies of consecutive input tokens (the
// spans of the input numbered in source order, a group taking three: whole, open, close).
// An identifier that resolves names at another token is a run of its own.
std::string Layout(const token::TokenStream& ts, token::Range range,
                   const SpanLabel& label = nullptr);

// Every top-level item laid out, with a blank line between items.
std::string LayoutItems(const token::TokenStream& ts, const SpanLabel& label = nullptr);

}  // namespace torvane::layout
