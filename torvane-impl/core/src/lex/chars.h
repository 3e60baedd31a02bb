// Character classes for the lexer: the class of every byte and the whitespace rustc's
// lexer skips.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // uint8_t, uint32_t
#include "base/string_view.h"

#include "token/unicode.h"

namespace torvane::lex {

// What a byte can start. `End` is the class of the position just past the input, so
// scanning loops need no separate bounds test.
enum class ByteClass : uint8_t {
  White,        // \t \n \v \f \r and space
  Ident,        // A-Z a-z _
  Digit,        // 0-9
  Quote,        // '
  DoubleQuote,  // "
  Slash,        // / (an operator or a comment)
  Op,           // the other punctuation characters
  Open,         // ( [ {
  Close,        // ) ] }
  NonAscii,     // the first byte of a multi-byte character
  Invalid,      // control characters, \, `, DEL and UTF-8 continuation bytes
  End,
};

ByteClass ClassOf(uint8_t byte);

// The class of `s[i]`, or `End` for `i >= s.size()`.
inline ByteClass ClassAt(base::StringView s, size_t i) {
  return i < s.size() ? ClassOf(static_cast<uint8_t>(s[i])) : ByteClass::End;
}

// UTF-8 and the identifier tables are shared with the format strings.
using token::DecodeAt;
using token::Decoded;
using token::FirstInvalidUtf8;
using token::IsDebugEscaped;
using token::IsIdContinue;
using token::IsIdStart;
using token::kEndOfInput;
using token::kNotAChar;

bool IsWhitespace(uint32_t cp);  // Pattern_White_Space

}  // namespace torvane::lex
