/*
 * Decodes, encodes and validates UTF-8 and answers which code points may form identifiers or need
 * escaping. The decoder checks little beyond bounds, so text that must be well-formed goes through
 * FirstInvalidUtf8 first. The character tests settle ASCII by comparison and binary-search range
 * tables for the rest.
 */
#include "token/unicode.h"

#include <cstring>  // std::memcpy

namespace torvane::token {

Decoded DecodeNonAsciiAt(base::StringView s, size_t i) {
  if (i >= s.size()) return {kEndOfInput, 0};
  auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i + k])); };
  uint32_t c = b(0);
  if (c < 0x80) return {c, 1};
  // Never read past the end, even when `i` is not at a character boundary.
  uint32_t len = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  // A stray continuation byte or a character cut off by the end counts as one bad byte, so a
  // caller stepping by the length still moves on.
  if (len == 1 || s.size() - i < len) return {kNotAChar, 1};
  // The lead byte holds the high bits: 0xC3 0xA9 gives 3 << 6 | 0x29, which is 0xE9.
  if (c < 0xE0) return {(c & 0x1F) << 6 | (b(1) & 0x3F), 2};
  if (c < 0xF0) return {(c & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F), 3};
  return {(c & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F), 4};
}

void AppendUtf8(base::String& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// True when the eight bytes at `p` are all ASCII.
TORVANE_INLINE bool IsAsciiWord(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  // Only non-ASCII bytes have the top bit set, so one mask tests all eight in whatever byte order.
  return (word & 0x8080808080808080u) == 0;
}

}  // namespace

size_t FirstInvalidUtf8(base::StringView s) {
  size_t i = 0;
  const size_t n = s.size();
  auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const char* bytes = s.data();
  while (i < n) {
    // The length test must come first, as the load always reads eight bytes.
    if (n - i >= 8 && IsAsciiWord(bytes + i)) {
      i += 8;
      continue;
    }
    if (static_cast<uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    uint8_t c = at(i);
    // The allowed range of the second byte depends on the first (Unicode table 3-7);
    // later bytes are plain continuation bytes.
    size_t len;
    uint8_t lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      // Smaller second bytes would encode values below 0x800, which fit in two bytes.
      if (c == 0xE0) lo = 0xA0;
      // From 0xA0 on these would be the surrogates, 0xD800 to 0xDFFF.
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return i;
    }
    if (n - i < len || at(i + 1) < lo || at(i + 1) > hi) return i;
    for (size_t k = 2; k < len; ++k) {
      if ((at(i + k) & 0xC0) != 0x80) return i;
    }
    i += len;
  }
  return n;
}

namespace {

struct CodeRange {
  uint32_t lo, hi;
};

// The same list is included once per table; each time just one of the three macros yields rows and
// the others expand to nothing.
constexpr CodeRange kXidStart[] = {
#define TORVANE_XID_START(lo, hi) {lo, hi},
#define TORVANE_XID_CONTINUE(lo, hi)
#define TORVANE_DEBUG_ESCAPED(lo, hi)
#include "token/unicode_ranges.def"
#undef TORVANE_XID_START
#undef TORVANE_XID_CONTINUE
#undef TORVANE_DEBUG_ESCAPED
};

constexpr CodeRange kXidContinue[] = {
#define TORVANE_XID_START(lo, hi)
#define TORVANE_XID_CONTINUE(lo, hi) {lo, hi},
#define TORVANE_DEBUG_ESCAPED(lo, hi)
#include "token/unicode_ranges.def"
#undef TORVANE_XID_START
#undef TORVANE_XID_CONTINUE
#undef TORVANE_DEBUG_ESCAPED
};

constexpr CodeRange kDebugEscaped[] = {
#define TORVANE_XID_START(lo, hi)
#define TORVANE_XID_CONTINUE(lo, hi)
#define TORVANE_DEBUG_ESCAPED(lo, hi) {lo, hi},
#include "token/unicode_ranges.def"
#undef TORVANE_XID_START
#undef TORVANE_XID_CONTINUE
#undef TORVANE_DEBUG_ESCAPED
};

// Binary search, so the ranges must be ascending and disjoint; both ends of a range belong to it.
template <size_t N>
bool InRanges(const CodeRange (&ranges)[N], uint32_t cp) {
  size_t lo = 0, hi = N;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (ranges[mid].hi < cp) {
      lo = mid + 1;
    } else if (ranges[mid].lo > cp) {
      hi = mid;
    } else {
      return true;
    }
  }
  return false;
}

// Leaves out digits, which may continue an identifier but not start one.
bool IsAsciiWord(uint32_t cp) {
  return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '_';
}

}  // namespace

bool IsIdStart(uint32_t cp) {
  if (cp < 0x80) return IsAsciiWord(cp);
  return cp != kEndOfInput && InRanges(kXidStart, cp);
}

bool IsIdContinue(uint32_t cp) {
  if (cp < 0x80) return IsAsciiWord(cp) || (cp >= '0' && cp <= '9');
  return cp != kEndOfInput && InRanges(kXidContinue, cp);
}

bool IsDebugEscaped(uint32_t cp) {
  if (cp < 0x80) return cp < 0x20 || cp == 0x7F;
  return InRanges(kDebugEscaped, cp);
}

}  // namespace torvane::token
