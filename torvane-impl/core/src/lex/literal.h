// Finding where literals end, as rustc's lexer does, and checking numbers. Positions
// are byte offsets into the source, which must be valid UTF-8.
#pragma once

#include <cstddef>  // size_t
#include "base/optional.h"
#include "base/string_view.h"

#include "lex/messages.h"
#include "token/token.h"

namespace torvane::lex {

inline constexpr size_t kUnterminated = static_cast<size_t>(-1);

// The end of the identifier characters from `pos` on.
size_t ScanIdentContinue(base::StringView src, size_t pos);

// The end of a literal suffix at `pos`: an identifier, or nothing.
size_t ScanSuffix(base::StringView src, size_t pos);

// Just past the closing `"` of a string whose body starts at `pos`, or kUnterminated.
size_t ScanDoubleQuoted(base::StringView src, size_t pos);

// Just past the closing `'` of a character or byte whose body starts at `pos`, or
// kUnterminated. Like rustc, gives up at a `/` or a line break.
size_t ScanSingleQuoted(base::StringView src, size_t pos);

// A raw string starting at `start` (its prefix letters) whose hashes or quote start at
// `pos`, just after the `r`.
struct RawScan {
  size_t body_lo = 0, body_hi = 0;
  size_t end = 0;  // past the closing hashes, before any suffix
  base::Optional<Problem> problem;
};
RawScan ScanRaw(base::StringView src, size_t start, size_t pos);

// A number from its first digit, suffix included.
struct NumberScan {
  size_t end = 0;
  token::LitKind kind = token::LitKind::Int;
  base::Optional<Problem> problem;
};
NumberScan ScanNumber(base::StringView src, size_t pos);

}  // namespace torvane::lex
