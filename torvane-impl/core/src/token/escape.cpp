/*
 * Checks and decodes the text between the quotes of Rust literals, and escapes plain text in the
 * other direction. CheckBody picks a scanner by literal kind; the string and character scanners
 * share ScanEscape, which NextBodyChar also uses to decode, so both read escapes by the same
 * rules. Offsets are byte positions in the whole source text, with the end exclusive, and an empty
 * optional from a check means no problem was found. FindStrBody locates and checks a string's
 * body, giving the bounds that NextBodyChar can then step through.
 */
#include "token/escape.h"

#include <cstring>  // std::memchr

#include "token/unicode.h"

namespace torvane::token {

namespace {

// The offset of the first `c` in `s[lo, hi)`, or `hi`.
size_t Find(base::StringView s, char c, size_t lo, size_t hi) {
  // An empty range, or one whose start has run past its end, finds nothing and never reaches
  // memchr.
  if (lo >= hi) return hi;
  const void* hit = std::memchr(s.data() + lo, c, hi - lo);
  return hit != nullptr ? static_cast<size_t>(static_cast<const char*>(hit) - s.data()) : hi;
}

bool IsByteKind(Quoted k) { return k == Quoted::Byte || k == Quoted::ByteStr; }

int HexValue(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// The character at `i` as a message detail.
base::StringView CharDetail(base::StringView src, size_t i) {
  // One buffer per thread backs the returned view, so the next call on the same thread overwrites
  // the text of the last one.
  static thread_local base::String detail;
  detail.clear();
  AppendEscapeDebug(detail, src.substr(i, DecodeAt(src, i).len));
  return detail;
}

BodyError ErrorAt(BodyProblem problem, size_t lo, size_t hi, base::StringView detail = {}) {
  return BodyError{problem, lo, hi, detail};
}

// An escape that parsed: where it ends and the character it stands for.
struct Escape {
  // Offset just past the last byte of the escape, where scanning goes on.
  size_t next = 0;
  uint32_t value = 0;
};

// `\x` followed by two hex digits; `j` is at the `x`.
base::Optional<BodyError> ScanHexEscape(base::StringView src, size_t i, size_t j, size_t hi,
                                        Quoted kind, Escape* out) {
  uint32_t value = 0;
  for (size_t k = j + 1; k < j + 3; ++k) {
    // Both digits must lie before hi, so a closing quote is never read as a digit.
    if (k >= hi) return ErrorAt(BodyProblem::HexTooShort, i, hi);
    int d = HexValue(DecodeAt(src, k).cp);
    if (d < 0) {
      return ErrorAt(BodyProblem::HexInvalidChar, k, k + DecodeAt(src, k).len, CharDetail(src, k));
    }
    value = value * 16 + static_cast<uint32_t>(d);
  }
  // \x7F passes in every kind, while \x80 is refused in string and character literals but allowed
  // in byte and C strings, where it stands for a raw byte.
  if ((kind == Quoted::Str || kind == Quoted::Char) && value > 0x7F) {
    return ErrorAt(BodyProblem::HexOutOfRange, i, j + 3);
  }
  if (kind == Quoted::CStr && value == 0) return ErrorAt(BodyProblem::NulInCStr, i, j + 3);
  *out = Escape{j + 3, value};
  return base::nullopt;
}

// `\u{...}`: one to six hex digits with `_` allowed after the first; `j` is at the `u`.
base::Optional<BodyError> ScanUnicodeEscape(base::StringView src, size_t i, size_t j, size_t hi,
                                            Quoted kind, Escape* out) {
  size_t k = j + 1;
  if (k >= hi || src[k] != '{') return ErrorAt(BodyProblem::UnicodeNoBrace, i, k);
  if (++k >= hi) return ErrorAt(BodyProblem::UnicodeUnterminated, i, hi);
  Decoded first = DecodeAt(src, k);
  if (first.cp == '_') return ErrorAt(BodyProblem::UnicodeLeadingUnderscore, k, k + 1);
  if (first.cp == '}') return ErrorAt(BodyProblem::UnicodeEmpty, i, k + 1);
  if (HexValue(first.cp) < 0) {
    return ErrorAt(BodyProblem::UnicodeInvalidChar, k, k + first.len, CharDetail(src, k));
  }
  uint32_t value = static_cast<uint32_t>(HexValue(first.cp));
  int digits = 1;
  for (++k;;) {
    if (k >= hi) return ErrorAt(BodyProblem::UnicodeUnterminated, i, hi);
    Decoded c = DecodeAt(src, k);
    if (c.cp == '_') {
      ++k;
      continue;
    }
    if (c.cp == '}') break;
    int d = HexValue(c.cp);
    if (d < 0) return ErrorAt(BodyProblem::UnicodeInvalidChar, k, k + c.len, CharDetail(src, k));
    // Digits past the sixth are counted but not added, so value stays within 24 bits however long
    // the escape is. The scan still runs on to the brace, which lets the overlong error cover the
    // whole escape.
    if (++digits <= 6) value = value * 16 + static_cast<uint32_t>(d);
    ++k;
  }
  ++k;  // past the `}`
  if (digits > 6) return ErrorAt(BodyProblem::UnicodeOverlong, i, k);
  if (IsByteKind(kind)) return ErrorAt(BodyProblem::UnicodeInByte, i, k);
  // Surrogates and numbers above 0x10FFFF fit in six digits but are not Unicode scalar values, so
  // no Rust char can hold them.
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return ErrorAt(BodyProblem::UnicodeInvalid, i, k);
  }
  if (kind == Quoted::CStr && value == 0) return ErrorAt(BodyProblem::NulInCStr, i, k);
  *out = Escape{k, value};
  return base::nullopt;
}

// One escape starting at the backslash at `i`.
base::Optional<BodyError> ScanEscape(base::StringView src, size_t i, size_t hi, Quoted kind,
                                     Escape* out) {
  size_t j = i + 1;
  // A backslash that ends the body has no character to name, so the detail is a fixed text: the
  // backslash itself in escaped form.
  if (j >= hi) return ErrorAt(BodyProblem::UnknownEscape, i, j, "\\\\");
  Decoded c = DecodeAt(src, j);
  switch (c.cp) {
    case 'n': *out = Escape{j + 1, '\n'}; return base::nullopt;
    case 'r': *out = Escape{j + 1, '\r'}; return base::nullopt;
    case 't': *out = Escape{j + 1, '\t'}; return base::nullopt;
    case '\\':
    case '\'':
    case '"': *out = Escape{j + 1, c.cp}; return base::nullopt;
    case '0':
      if (kind == Quoted::CStr) return ErrorAt(BodyProblem::NulInCStr, i, j + 1);
      *out = Escape{j + 1, 0};
      return base::nullopt;
    case 'x': return ScanHexEscape(src, i, j, hi, kind, out);
    case 'u': return ScanUnicodeEscape(src, i, j, hi, kind, out);
    default:
      // The range ends at j + c.len so that a multi-byte character after the backslash is reported
      // whole.
      return ErrorAt(IsByteKind(kind) ? BodyProblem::UnknownByteEscape : BodyProblem::UnknownEscape,
                     i, j + c.len, CharDetail(src, j));
  }
}

// Past a line continuation (a backslash, a line break and the whitespace after it) that
// starts at the backslash at `i`, or `i` when there is none.
size_t SkipLineContinuation(base::StringView src, size_t i, size_t hi) {
  // Only a line feed, or a carriage return followed by one, starts a continuation. A real one ends
  // past i, so callers can compare the result with i to tell whether there was one.
  size_t j = i + 1;
  if (!(j < hi && (src[j] == '\n' || (src[j] == '\r' && j + 1 < hi && src[j + 1] == '\n')))) {
    return i;
  }
  while (j < hi && (src[j] == ' ' || src[j] == '\t' || src[j] == '\n' || src[j] == '\r')) ++j;
  return j;
}

bool IsBareCr(base::StringView src, size_t i, size_t hi) {
  // A carriage return that is the last byte before hi counts as bare, whatever follows the body.
  return src[i] == '\r' && !(i + 1 < hi && src[i + 1] == '\n');
}

// The first backslash or carriage return in `src[i, hi)`, or `hi`: in a plain string body
// (valid UTF-8) no other character needs a look.
size_t NextEscapeOrCr(base::StringView src, size_t i, size_t hi) {
  // The second search stops at the backslash found by the first, so the result is the earlier of
  // the two and no byte beyond it is searched for a carriage return.
  size_t stop = Find(src, '\\', i, hi);
  return Find(src, '\r', i, stop);
}

base::Optional<BodyError> CheckStringBody(base::StringView src, size_t lo, size_t hi, Quoted kind) {
  size_t i = lo;
  while (i < hi) {
    // Only plain strings may skip ahead. Byte and C strings go through each character, since they
    // also refuse non-ASCII and NUL respectively.
    if (kind == Quoted::Str) {
      i = NextEscapeOrCr(src, i, hi);
      if (i == hi) break;
    }
    Decoded d = DecodeAt(src, i);
    if (d.cp == '\\') {
      // Tried before ScanEscape, which would report a backslash before a line break as an unknown
      // escape.
      size_t past = SkipLineContinuation(src, i, hi);
      if (past != i) {
        i = past;
        continue;
      }
      Escape e;
      if (auto p = ScanEscape(src, i, hi, kind, &e)) return p;
      i = e.next;
      continue;
    }
    // A carriage return followed by a line feed gets past this and is stepped over like any other
    // character.
    if (d.cp == '\r' && IsBareCr(src, i, hi)) return ErrorAt(BodyProblem::BareCrStr, i, i + 1);
    if (kind == Quoted::ByteStr && d.cp >= 0x80) {
      return ErrorAt(BodyProblem::NonAsciiByteStr, i, i + d.len);
    }
    if (kind == Quoted::CStr && d.cp == 0) return ErrorAt(BodyProblem::NulInCStr, i, i + 1);
    i += d.len;
  }
  return base::nullopt;
}

base::Optional<BodyError> CheckCharBody(base::StringView src, size_t lo, size_t hi, Quoted kind) {
  // The range is widened by one on each side to take in the quotes, so lo must be at least 1.
  if (lo >= hi) return ErrorAt(BodyProblem::EmptyChar, lo - 1, hi + 1);
  Decoded d = DecodeAt(src, lo);
  size_t i = lo + d.len;
  switch (d.cp) {
    case '\\': {
      Escape e;
      if (auto p = ScanEscape(src, lo, hi, kind, &e)) return p;
      i = e.next;
      break;
    }
    case '\n': return ErrorAt(BodyProblem::MustEscape, lo, i, "\\n");
    case '\t': return ErrorAt(BodyProblem::MustEscape, lo, i, "\\t");
    case '\r': return ErrorAt(BodyProblem::MustEscape, lo, i, "\\r");
    case '\'': return ErrorAt(BodyProblem::MustEscape, lo, i, "'");
    default:
      if (kind == Quoted::Byte && d.cp >= 0x80) return ErrorAt(BodyProblem::NonAsciiByte, lo, i);
      break;
  }
  // One character or one escape has been read by now, so anything left before hi is surplus. The
  // error covers the whole body, not just the surplus.
  if (i < hi) {
    return ErrorAt(
        kind == Quoted::Byte ? BodyProblem::MoreThanOneByte : BodyProblem::MoreThanOneChar, lo, hi);
  }
  return base::nullopt;
}

base::Optional<BodyError> CheckRawBody(base::StringView src, size_t lo, size_t hi, Quoted kind) {
  for (size_t i = lo; i < hi; ++i) {
    auto c = static_cast<uint8_t>(src[i]);
    if (IsBareCr(src, i, hi)) return ErrorAt(BodyProblem::BareCrRawStr, i, i + 1);
    if (kind == Quoted::RawByteStr && c >= 0x80) {
      return ErrorAt(BodyProblem::NonAsciiRawByteStr, i, i + DecodeAt(src, i).len);
    }
    if (kind == Quoted::RawCStr && c == 0) return ErrorAt(BodyProblem::NulInCStr, i, i + 1);
    // Adds one less than the character's length because the loop's own ++i supplies the last step.
    if (c >= 0x80) i += DecodeAt(src, i).len - 1;
  }
  return base::nullopt;
}

// The end of a cooked string's body that starts at `pos`: its first unescaped quote.
size_t CookedBodyEnd(base::StringView text, size_t pos) {
  size_t i = pos;
  while (i < text.size()) {
    size_t stop = Find(text, '\\', i, text.size());
    // Searching only up to the next backslash means a quote found here cannot be an escaped one.
    // In a\"b" the first pass stops at the backslash at 1, resumes at 3 and finds the quote at 4.
    size_t quote = Find(text, '"', i, stop);
    if (quote != stop) return quote;
    i = stop + 2;  // past the backslash and the character it escapes
  }
  return base::StringView::npos;
}

// The end of a raw string's body that starts at `pos` and closes with `hashes` `#`s.
size_t RawBodyEnd(base::StringView text, size_t pos, size_t hashes) {
  for (size_t quote = text.find('"', pos); quote != base::StringView::npos;
       quote = text.find('"', quote + 1)) {
    size_t closing = 0;
    while (closing < hashes && quote + 1 + closing < text.size() &&
           text[quote + 1 + closing] == '#') {
      ++closing;
    }
    // A quote with too few hashes after it is part of the body, so the search moves on to the next
    // quote.
    if (closing == hashes) return quote;
  }
  return base::StringView::npos;
}

}  // namespace

base::Optional<BodyError> CheckBody(base::StringView src, size_t lo, size_t hi, Quoted kind) {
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

base::Optional<StrBody> FindStrBody(base::StringView text) {
  // Comes first because the decoding and the skipping in plain strings below rely on valid UTF-8.
  if (FirstInvalidUtf8(text) != text.size()) return base::nullopt;
  StrBody body;
  size_t end;
  size_t hashes = 0;
  if (text.substr(0, 1) == "\"") {
    body.lo = 1;
    end = CookedBodyEnd(text, 1);
  } else if (text.substr(0, 1) == "r") {
    while (1 + hashes < text.size() && text[1 + hashes] == '#') ++hashes;
    // Also turns away raw identifiers such as r#type, which have hashes but no quote.
    if (text.substr(1 + hashes, 1) != "\"") return base::nullopt;
    body.raw = true;
    body.lo = 2 + hashes;
    end = RawBodyEnd(text, body.lo, hashes);
  } else {
    return base::nullopt;
  }
  if (end == base::StringView::npos) return base::nullopt;
  body.hi = end;
  // A suffix makes the literal no plain string (rustc rejects it as a value).
  if (end + 1 + hashes != text.size()) return base::nullopt;
  if (CheckBody(text, body.lo, body.hi, body.raw ? Quoted::RawStr : Quoted::Str)) {
    return base::nullopt;
  }
  return body;
}

BodyChar NextBodyChar(base::StringView src, size_t pos, size_t hi, bool raw) {
  Decoded d = DecodeAt(src, pos);
  if (raw || d.cp != '\\') return BodyChar{d.cp, pos + d.len};
  size_t past = SkipLineContinuation(src, pos, hi);
  // A continuation yields no character, so the caller gets a marker and the place to resume.
  if (past != pos) return BodyChar{kNoChar, past};
  Escape e;
  // On a bad escape it moves one byte, past the backslash only, so a caller's loop still advances.
  if (ScanEscape(src, pos, hi, Quoted::Str, &e)) return BodyChar{kNotAChar, pos + 1};
  return BodyChar{e.value, e.next};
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
          // Starts at the sixth hex digit, enough for 0x10FFFF, and drops leading zeros but keeps
          // at least one digit: 0x200b starts at shift 12 and gives 200b.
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

void AppendStrEscaped(base::String& out, base::StringView value) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Works byte by byte without decoding: the bytes it escapes are all ASCII, so those of
  // multi-byte characters pass through unchanged.
  for (char ch : value) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      // Only values up to 0x7f come here, within what \x may hold in a string literal; 0x1b
      // becomes \x1b.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
}

}  // namespace torvane::token
