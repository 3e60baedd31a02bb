// Rust source text to tokens, with line:col spans, for the tests, the fuzz target and
// the torvane-expand tool. The product build leaves this layer out: inside rustc the
// tokens come from the bridge.
#pragma once

#include <cstdint>  // uint32_t
#include "base/optional.h"
#include "base/string.h"
#include "base/string_view.h"
#include "base/vector.h"

#include "error/error.h"
#include "token/token.h"

namespace torvane::lex {

// A source range: 1-based lines, 1-based columns counted in characters (as rustc counts
// them), the end column just past the last character.
struct SourceSpan {
  uint32_t line_lo = 0, col_lo = 0, line_hi = 0, col_hi = 0;
};

struct Lexed {
  token::TokenStream tokens;
  // Indexed by SpanId; entry 0 is the call site (all zero). A group's Open takes three
  // consecutive ids: whole group, opening delimiter, closing delimiter.
  base::Vector<SourceSpan> spans;
  // Set when the text is not valid Rust tokens; `tokens` is then unusable.
  base::Optional<error::Error> error;
};

// Lexes `source`. Doc comments become `#[doc = "..."]` attributes as rustc makes them;
// nesting deeper than `kMaxDepth` groups (more than rustc itself compiles) is an error,
// not a crash. Token text points
// into `source`, except text the lexer makes (doc literals, literals whose CRLF line
// ends it turns into LF, error messages), which lives in the current arena.
inline constexpr uint32_t kMaxDepth = 1 << 15;
Lexed Lex(base::StringView source);

// "line:col-line:col" of the range from the start of `first` to the end of `last`.
base::String FormatRange(const Lexed& lexed, token::SpanId first, token::SpanId last);

}  // namespace torvane::lex
