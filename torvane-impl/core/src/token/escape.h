// Rust's rules for the bodies of quoted literals: which escapes and characters each kind
// of literal may hold, what an escape stands for, and the escaping `char::escape_debug`
// applies. The lexer checks literals with them; the format strings read values with them.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // uint8_t, uint32_t
#include "base/optional.h"
#include "base/string.h"
#include "base/string_view.h"

namespace torvane::token {

enum class Quoted : uint8_t { Str, ByteStr, CStr, Char, Byte, RawStr, RawByteStr, RawCStr };

// What is wrong with a literal body, in the order of the lexer's messages for them.
enum class BodyProblem : uint8_t {
  UnknownEscape,
  UnknownByteEscape,
  HexTooShort,
  HexInvalidChar,
  HexOutOfRange,
  UnicodeNoBrace,
  UnicodeEmpty,
  UnicodeLeadingUnderscore,
  UnicodeUnterminated,
  UnicodeInvalidChar,
  UnicodeOverlong,
  UnicodeInvalid,
  UnicodeInByte,
  NonAsciiByteStr,
  NonAsciiByte,
  NonAsciiRawByteStr,
  BareCrStr,
  BareCrRawStr,
  MustEscape,
  EmptyChar,
  MoreThanOneChar,
  MoreThanOneByte,
  NulInCStr,
};

// A problem, the byte range it is about, and the character it names (as rustc's message
// shows it; empty when the message names none). `detail` lives until the next check.
struct BodyError {
  BodyProblem problem;
  size_t lo = 0;
  size_t hi = 0;
  base::StringView detail;
};

// Checks the body `src[lo, hi)` of a literal (between its quotes) as rustc unescapes
// it; the first problem found, if any. Text must be valid UTF-8.
base::Optional<BodyError> CheckBody(base::StringView src, size_t lo, size_t hi, Quoted kind);

// Where the value of a string literal's text is written: the body between its quotes.
struct StrBody {
  size_t lo = 0;
  size_t hi = 0;
  bool raw = false;
};

// The body of `text` when it is one string literal without suffix (`"..."` or
// `r#"..."#`) whose value rustc accepts; none otherwise.
base::Optional<StrBody> FindStrBody(base::StringView text);

// One character of the value of a valid string body: its code point and the end of the
// source text that writes it. A line continuation writes no character: `cp` is
// `kNoChar` and `end` is past the whitespace it skips.
struct BodyChar {
  uint32_t cp;
  size_t end;
};
inline constexpr uint32_t kNoChar = 0xFFFFFFFDu;
BodyChar NextBodyChar(base::StringView src, size_t pos, size_t hi, bool raw);

// Appends `text` written as `char::escape_debug` writes each of its characters.
void AppendEscapeDebug(base::String& out, base::StringView text);

// Appends `value` as the body of a string literal: quotes, backslashes and control
// characters escaped, everything else as it is.
void AppendStrEscaped(base::String& out, base::StringView value);

}  // namespace torvane::token
