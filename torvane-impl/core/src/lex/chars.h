// Character classes for the lexer: the class of every byte, UTF-8 decoding, and the
// Unicode properties rustc's lexer uses.
#pragma once

#include <cstddef>      // size_t
#include <cstdint>      // uint8_t, uint32_t
#include "base/string_view.h"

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

// A code point and the number of bytes it takes; `kEndOfInput` past the end.
struct Decoded {
  uint32_t cp;
  uint32_t len;
};
inline constexpr uint32_t kEndOfInput = 0xFFFFFFFFu;
// What a stray byte decodes to: a code point of no class the lexer knows.
inline constexpr uint32_t kNotAChar = 0xFFFEu;

// Decodes the character at `i` of text already known to be valid UTF-8.
Decoded DecodeAt(base::StringView s, size_t i);

// The offset of the first byte that is not part of well-formed UTF-8 (no overlong
// forms, surrogates or values above U+10FFFF), or `s.size()`.
size_t FirstInvalidUtf8(base::StringView s);

bool IsIdStart(uint32_t cp);     // `_` or XID_Start
bool IsIdContinue(uint32_t cp);  // XID_Continue
bool IsWhitespace(uint32_t cp);  // Pattern_White_Space
// True when `char::escape_debug` writes the character as `\u{..}`.
bool IsDebugEscaped(uint32_t cp);

}  // namespace torvane::lex
