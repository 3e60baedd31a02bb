// Canonical text of a token sequence. The same tokens always give the same text,
// whatever whitespace separated them in the source, so types and bounds can be compared
// by their text.
//
// Spacing rules:
//  - one space between neighbouring tokens;
//  - none after joint punctuation (`::`, `->`, the quote of a lifetime);
//  - none just inside parentheses and brackets: `(a, b)` prints as `(a , b)`, `()` as `()`;
//  - braces keep a space inside: `{ a }`, and `{}` when empty;
//  - an invisible group prints its contents only, spaced as if it were not there.
#pragma once

#include "base/string.h"

#include "token/token.h"

namespace torvane::token {

base::String Print(const TokenStream& ts, Range range);
base::String Print(const TokenStream& ts);

}  // namespace torvane::token
