// The lexer's view of literal bodies: the shared escape rules, with each problem as the
// lexer reports it.
#pragma once

#include <cstddef>  // size_t
#include "base/optional.h"
#include "base/string_view.h"

#include "lex/messages.h"
#include "token/escape.h"

namespace torvane::lex {

using token::AppendEscapeDebug;
using token::Quoted;

// Checks the body `src[lo, hi)` of a literal (between its quotes) as rustc unescapes
// it; the first problem found, if any. Text must be valid UTF-8.
base::Optional<Problem> CheckLiteralBody(base::StringView src, size_t lo, size_t hi, Quoted kind);

}  // namespace torvane::lex
