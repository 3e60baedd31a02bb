// UTF-8 decoding and the Unicode properties of Rust's identifiers and of
// `char::escape_debug`, shared by the lexer and the format strings.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // uint32_t
#include "base/inline.h"
#include "base/string.h"
#include "base/string_view.h"

namespace torvane::token {

// A code point and the number of bytes it takes; `kEndOfInput` past the end.
struct Decoded {
  uint32_t cp;
  uint32_t len;
};
inline constexpr uint32_t kEndOfInput = 0xFFFFFFFFu;
// What a stray byte decodes to: a code point of no class the lexer knows.
inline constexpr uint32_t kNotAChar = 0xFFFEu;

// Decodes the character at `i` of text already known to be valid UTF-8: an ASCII
// character inline, anything else by `DecodeNonAsciiAt`.
Decoded DecodeNonAsciiAt(base::StringView s, size_t i);
TORVANE_INLINE Decoded DecodeAt(base::StringView s, size_t i) {
  if (i < s.size() && static_cast<uint8_t>(s[i]) < 0x80) return {static_cast<uint8_t>(s[i]), 1};
  return DecodeNonAsciiAt(s, i);
}

// The offset of the first byte that is not part of well-formed UTF-8 (no overlong
// forms, surrogates or values above U+10FFFF), or `s.size()`.
size_t FirstInvalidUtf8(base::StringView s);

// Appends the UTF-8 encoding of a code point (at most U+10FFFF).
void AppendUtf8(base::String& out, uint32_t cp);

bool IsIdStart(uint32_t cp);     // `_` or XID_Start
bool IsIdContinue(uint32_t cp);  // XID_Continue
// True when `char::escape_debug` writes the character as `\u{..}`.
bool IsDebugEscaped(uint32_t cp);

}  // namespace torvane::token
