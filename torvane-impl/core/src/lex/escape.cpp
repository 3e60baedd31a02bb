#include "lex/escape.h"

#include "lex/chars.h"

namespace torvane::lex {

namespace {

bool IsByteKind(Quoted k) { return k == Quoted::Byte || k == Quoted::ByteStr; }

int HexValue(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// The character at `i` as a message detail.
base::StringView CharDetail(base::StringView src, size_t i) {
  static thread_local base::String detail;
  detail.clear();
  AppendEscapeDebug(detail, src.substr(i, DecodeAt(src, i).len));
  return detail;
}

Problem ProblemAt(base::StringView message, size_t lo, size_t hi) {
  return Problem{message, lo, hi};
}

// `\x` followed by two hex digits; `j` is at the `x`.
base::Optional<Problem> CheckHexEscape(base::StringView src, size_t i, size_t j, size_t hi,
                                      Quoted kind, size_t* next) {
  int value = 0;
  for (size_t k = j + 1; k < j + 3; ++k) {
    if (k >= hi) return ProblemAt(msg::HexTooShort, i, hi);
    int d = HexValue(DecodeAt(src, k).cp);
    if (d < 0) {
      return ProblemAt(msg::Fill(msg::HexInvalidChar, CharDetail(src, k)), k,
                       k + DecodeAt(src, k).len);
    }
    value = value * 16 + d;
  }
  if ((kind == Quoted::Str || kind == Quoted::Char) && value > 0x7F) {
    return ProblemAt(msg::HexOutOfRange, i, j + 3);
  }
  if (kind == Quoted::CStr && value == 0) return ProblemAt(msg::NulInCStr, i, j + 3);
  *next = j + 3;
  return base::nullopt;
}

// `\u{...}`: one to six hex digits with `_` allowed after the first; `j` is at the `u`.
base::Optional<Problem> CheckUnicodeEscape(base::StringView src, size_t i, size_t j, size_t hi,
                                          Quoted kind, size_t* next) {
  size_t k = j + 1;
  if (k >= hi || src[k] != '{') return ProblemAt(msg::UnicodeNoBrace, i, k);
  if (++k >= hi) return ProblemAt(msg::UnicodeUnterminated, i, hi);
  Decoded first = DecodeAt(src, k);
  if (first.cp == '_') return ProblemAt(msg::UnicodeLeadingUnderscore, k, k + 1);
  if (first.cp == '}') return ProblemAt(msg::UnicodeEmpty, i, k + 1);
  if (HexValue(first.cp) < 0) {
    return ProblemAt(msg::Fill(msg::UnicodeInvalidChar, CharDetail(src, k)), k, k + first.len);
  }
  uint32_t value = static_cast<uint32_t>(HexValue(first.cp));
  int digits = 1;
  for (++k;;) {
    if (k >= hi) return ProblemAt(msg::UnicodeUnterminated, i, hi);
    Decoded c = DecodeAt(src, k);
    if (c.cp == '_') {
      ++k;
      continue;
    }
    if (c.cp == '}') break;
    int d = HexValue(c.cp);
    if (d < 0) {
      return ProblemAt(msg::Fill(msg::UnicodeInvalidChar, CharDetail(src, k)), k, k + c.len);
    }
    if (++digits <= 6) value = value * 16 + static_cast<uint32_t>(d);
    ++k;
  }
  ++k;  // past the `}`
  if (digits > 6) return ProblemAt(msg::UnicodeOverlong, i, k);
  if (IsByteKind(kind)) return ProblemAt(msg::UnicodeInByte, i, k);
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return ProblemAt(msg::UnicodeInvalid, i, k);
  }
  if (kind == Quoted::CStr && value == 0) return ProblemAt(msg::NulInCStr, i, k);
  *next = k;
  return base::nullopt;
}

// One escape starting at the backslash at `i`; sets `next` past it.
base::Optional<Problem> CheckEscape(base::StringView src, size_t i, size_t hi, Quoted kind,
                                   size_t* next) {
  size_t j = i + 1;
  if (j >= hi) return ProblemAt(msg::Fill(msg::UnknownEscape, "\\\\"), i, j);
  Decoded c = DecodeAt(src, j);
  switch (c.cp) {
    case 'n':
    case 'r':
    case 't':
    case '\\':
    case '\'':
    case '"': *next = j + 1; return base::nullopt;
    case '0':
      if (kind == Quoted::CStr) return ProblemAt(msg::NulInCStr, i, j + 1);
      *next = j + 1;
      return base::nullopt;
    case 'x': return CheckHexEscape(src, i, j, hi, kind, next);
    case 'u': return CheckUnicodeEscape(src, i, j, hi, kind, next);
    default:
      return ProblemAt(msg::Fill(IsByteKind(kind) ? msg::UnknownByteEscape : msg::UnknownEscape,
                                 CharDetail(src, j)),
                       i, j + c.len);
  }
}

bool IsBareCr(base::StringView src, size_t i, size_t hi) {
  return src[i] == '\r' && !(i + 1 < hi && src[i + 1] == '\n');
}

base::Optional<Problem> CheckStringBody(base::StringView src, size_t lo, size_t hi, Quoted kind) {
  size_t i = lo;
  while (i < hi) {
    Decoded d = DecodeAt(src, i);
    if (d.cp == '\\') {
      // A backslash before a line break skips the break and the whitespace after it.
      size_t j = i + 1;
      if (j < hi && (src[j] == '\n' || (src[j] == '\r' && j + 1 < hi && src[j + 1] == '\n'))) {
        while (j < hi && (src[j] == ' ' || src[j] == '\t' || src[j] == '\n' || src[j] == '\r')) {
          ++j;
        }
        i = j;
        continue;
      }
      if (auto p = CheckEscape(src, i, hi, kind, &i)) return p;
      continue;
    }
    if (IsBareCr(src, i, hi)) return ProblemAt(msg::BareCrStr, i, i + 1);
    if (kind == Quoted::ByteStr && d.cp >= 0x80) {
      return ProblemAt(msg::NonAsciiByteStr, i, i + d.len);
    }
    if (kind == Quoted::CStr && d.cp == 0) return ProblemAt(msg::NulInCStr, i, i + 1);
    i += d.len;
  }
  return base::nullopt;
}

base::Optional<Problem> CheckCharBody(base::StringView src, size_t lo, size_t hi, Quoted kind) {
  if (lo >= hi) return ProblemAt(msg::EmptyChar, lo - 1, hi + 1);
  Decoded d = DecodeAt(src, lo);
  size_t i = lo + d.len;
  switch (d.cp) {
    case '\\':
      if (auto p = CheckEscape(src, lo, hi, kind, &i)) return p;
      break;
    case '\n': return ProblemAt(msg::Fill(msg::MustEscape, "\\n"), lo, i);
    case '\t': return ProblemAt(msg::Fill(msg::MustEscape, "\\t"), lo, i);
    case '\r': return ProblemAt(msg::Fill(msg::MustEscape, "\\r"), lo, i);
    case '\'': return ProblemAt(msg::Fill(msg::MustEscape, "'"), lo, i);
    default:
      if (kind == Quoted::Byte && d.cp >= 0x80) return ProblemAt(msg::NonAsciiByte, lo, i);
      break;
  }
  if (i < hi) {
    return ProblemAt(kind == Quoted::Byte ? msg::MoreThanOneByte : msg::MoreThanOneChar, lo, hi);
  }
  return base::nullopt;
}

base::Optional<Problem> CheckRawBody(base::StringView src, size_t lo, size_t hi, Quoted kind) {
  for (size_t i = lo; i < hi; ++i) {
    auto c = static_cast<uint8_t>(src[i]);
    if (IsBareCr(src, i, hi)) return ProblemAt(msg::BareCrRawStr, i, i + 1);
    if (kind == Quoted::RawByteStr && c >= 0x80) {
      return ProblemAt(msg::NonAsciiRawByteStr, i, i + DecodeAt(src, i).len);
    }
    if (kind == Quoted::RawCStr && c == 0) return ProblemAt(msg::NulInCStr, i, i + 1);
    if (c >= 0x80) i += DecodeAt(src, i).len - 1;
  }
  return base::nullopt;
}

}  // namespace

base::Optional<Problem> CheckBody(base::StringView src, size_t lo, size_t hi, Quoted kind) {
  switch (kind) {
    case Quoted::Str:
    case Quoted::ByteStr:
    case Quoted::CStr: return CheckStringBody(src, lo, hi, kind);
    case Quoted::Char:
    case Quoted::Byte: return CheckCharBody(src, lo, hi, kind);
    case Quoted::RawStr:
    case Quoted::RawByteStr:
    case Quoted::RawCStr: return CheckRawBody(src, lo, hi, kind);
  }
  return base::nullopt;
}

void AppendEscapeDebug(base::String& out, base::StringView text) {
  static constexpr char kHex[] = "0123456789abcdef";
  size_t i = 0;
  while (i < text.size()) {
    Decoded d = DecodeAt(text, i);
    switch (d.cp) {
      case '\0': out += "\\0"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\'': out += "\\'"; break;
      default:
        if (IsDebugEscaped(d.cp)) {
          out += "\\u{";
          int shift = 20;
          while (shift > 0 && (d.cp >> shift) == 0) shift -= 4;
          for (; shift >= 0; shift -= 4) out += kHex[(d.cp >> shift) & 15];
          out += '}';
        } else {
          out.append(text.substr(i, d.len));
        }
        break;
    }
    i += d.len;
  }
}

}  // namespace torvane::lex
