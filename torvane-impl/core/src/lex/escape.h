// The contents of quoted literals: rustc's rules for escapes and for the characters each
// kind of literal may hold, and the escaping rustc applies to doc comment text.
#pragma once

#include <cstddef>      // size_t
#include <cstdint>      // uint8_t
#include "base/optional.h"
#include "base/string.h"
#include "base/string_view.h"

#include "lex/messages.h"

namespace torvane::lex {

enum class Quoted : uint8_t { Str, ByteStr, CStr, Char, Byte, RawStr, RawByteStr, RawCStr };

// Checks the body `src[lo, hi)` of a literal (between its quotes) as rustc unescapes
// it; the first problem found, if any. Text must be valid UTF-8.
base::Optional<Problem> CheckBody(base::StringView src, size_t lo, size_t hi, Quoted kind);

// Appends `text` written as `char::escape_debug` writes each of its characters.
void AppendEscapeDebug(base::String& out, base::StringView text);

}  // namespace torvane::lex
