/*
 * Scans literals in source text by byte offset: each scanner takes a position, walks forward and
 * returns where the literal ends, without building a value. Strings and characters signal a
 * missing close with kUnterminated, while raw strings and numbers carry a Problem with the byte
 * range at fault. ScanNumber first consumes digits, fraction and exponent, then the suffix through
 * ScanSuffix, and only afterwards picks the error to report, so even a malformed number has a
 * known end.
 */
#include "lex/literal.h"

#include "lex/chars.h"

namespace torvane::lex {

namespace {

uint32_t CharAt(base::StringView src, size_t i) { return DecodeAt(src, i).cp; }

bool IsDecimal(uint32_t c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(uint32_t c) {
  return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Eats `[0-9_]*` (or hex digits); returns whether a digit was among them.
bool EatDigits(base::StringView src, size_t* p, bool hex) {
  bool any = false;
  for (;;) {
    uint32_t c = CharAt(src, *p);
    // Underscores are passed over without counting as digits, so `0x__` is still reported as
    // having none.
    if (c == '_') {
      ++*p;
    } else if (hex ? IsHexDigit(c) : IsDecimal(c)) {
      any = true;
      ++*p;
    } else {
      return any;
    }
  }
}

bool EatExponent(base::StringView src, size_t* p) {
  uint32_t c = CharAt(src, *p);
  if (c == '+' || c == '-') ++*p;
  return EatDigits(src, p, false);
}

enum class NumberBase : uint8_t { Binary = 2, Octal = 8, Decimal = 10, Hex = 16 };

bool IsFloatSuffix(base::StringView s) {
  return s == "f16" || s == "f32" || s == "f64" || s == "f128";
}

}  // namespace

size_t ScanIdentContinue(base::StringView src, size_t pos) {
  for (;;) {
    Decoded d = DecodeAt(src, pos);
    if (!IsIdContinue(d.cp)) return pos;
    pos += d.len;
  }
}

size_t ScanSuffix(base::StringView src, size_t pos) {
  Decoded d = DecodeAt(src, pos);
  if (!IsIdStart(d.cp)) return pos;
  return ScanIdentContinue(src, pos + d.len);
}

size_t ScanDoubleQuoted(base::StringView src, size_t pos) {
  size_t p = pos;
  while (p < src.size()) {
    char c = src[p++];
    if (c == '"') return p;
    // Only `\\` and `\"` must be skipped as pairs. In `a\\"` the second backslash is consumed with
    // the first, so the quote after it closes the string.
    if (c == '\\' && p < src.size() && (src[p] == '\\' || src[p] == '"')) ++p;
  }
  return kUnterminated;
}

size_t ScanSingleQuoted(base::StringView src, size_t pos) {
  Decoded first = DecodeAt(src, pos);
  // One character followed at once by a quote is accepted whatever it is, so `'/'` and `'''` pass
  // here although the loop below would stop at their first character.
  if (first.cp != '\\' && first.cp != kEndOfInput && CharAt(src, pos + first.len) == '\'') {
    return pos + first.len + 1;
  }
  size_t p = pos;
  for (;;) {
    Decoded d = DecodeAt(src, p);
    switch (d.cp) {
      case '\'': return p + 1;
      case '/':
      case kEndOfInput: return kUnterminated;
      case '\n':
        // A line break is tolerated only directly before the closing quote, which the next turn of
        // the loop then consumes.
        if (CharAt(src, p + 1) != '\'') return kUnterminated;
        ++p;
        break;
      case '\\':
        // The character after a backslash is stepped over whole, so `\'` does not close the
        // literal.
        ++p;
        p += DecodeAt(src, p).len;
        break;
      default: p += d.len; break;
    }
  }
}

RawScan ScanRaw(base::StringView src, size_t start, size_t pos) {
  RawScan r;
  size_t p = pos;
  while (p < src.size() && src[p] == '#') ++p;
  size_t hashes = p - pos;
  if (p >= src.size() || src[p] != '"') {
    Decoded d = DecodeAt(src, p);
    r.problem = Problem{msg::RawStrBadStart, p, p + d.len};
    return r;
  }
  r.body_lo = ++p;
  for (;;) {
    size_t quote = src.find('"', p);
    if (quote == base::StringView::npos) {
      // Reported at the opening delimiter: the prefix, the hashes and the quote.
      r.problem = Problem{msg::UnterminatedRawStr, start, r.body_lo};
      return r;
    }
    // A quote with too few hashes belongs to the body, and the search resumes after it. At most
    // `hashes` are taken: `r#"a"##` ends after the first closing hash.
    p = quote + 1;
    size_t closing = 0;
    while (closing < hashes && p < src.size() && src[p] == '#') ++closing, ++p;
    if (closing == hashes) {
      r.body_hi = quote;
      r.end = p;
      break;
    }
  }
  // Body and end are already filled in here, unlike in the two early returns.
  if (hashes > 255) r.problem = Problem{msg::TooManyHashes, start, r.body_lo};
  return r;
}

NumberScan ScanNumber(base::StringView src, size_t pos) {
  NumberScan n;
  NumberBase base = NumberBase::Decimal;
  size_t p = pos + 1;
  bool empty_int = false;
  if (src[pos] == '0') {
    uint32_t c = CharAt(src, p);
    if (c == 'b' || c == 'o' || c == 'x') {
      base = c == 'b' ? NumberBase::Binary : c == 'o' ? NumberBase::Octal : NumberBase::Hex;
      ++p;
      // Binary and octal take every decimal digit, so `0b12` stays one token and the wrong digit
      // is reported below. In hex, `e` is a digit, so `0x1e5` has no exponent.
      empty_int = !EatDigits(src, &p, base == NumberBase::Hex);
    } else if (IsDecimal(c) || c == '_') {
      EatDigits(src, &p, false);
    }
  } else {
    EatDigits(src, &p, false);
  }

  bool float_syntax = false;
  bool empty_exponent = false;
  if (!empty_int) {
    uint32_t c = CharAt(src, p);
    // `1..2` and `1.foo` keep the integer whole; `1.` and `1.5` are floats.
    if (c == '.' && CharAt(src, p + 1) != '.' && !IsIdStart(CharAt(src, p + 1))) {
      float_syntax = true;
      ++p;
      if (IsDecimal(CharAt(src, p))) {
        EatDigits(src, &p, false);
        uint32_t e = CharAt(src, p);
        if (e == 'e' || e == 'E') {
          ++p;
          empty_exponent = !EatExponent(src, &p);
        }
      }
    } else if (c == 'e' || c == 'E') {
      float_syntax = true;
      ++p;
      empty_exponent = !EatExponent(src, &p);
    }
  }
  size_t value_end = p;
  n.end = ScanSuffix(src, p);
  // For `1f32` the value ends at 1 and the suffix at 4, which makes it a float without a dot or
  // exponent.
  bool is_float = float_syntax || IsFloatSuffix(src.substr(value_end, n.end - value_end));
  n.kind = is_float ? token::LitKind::Float : token::LitKind::Int;

  if (empty_int) {
    n.problem = Problem{msg::NoDigits, pos, n.end};
  } else if (empty_exponent) {
    n.problem = Problem{msg::EmptyExponent, pos, value_end};
  } else if (float_syntax && base != NumberBase::Decimal) {
    base::StringView name = base == NumberBase::Hex     ? "hexadecimal"
                            : base == NumberBase::Octal ? "octal"
                                                        : "binary";
    n.problem = Problem{msg::Fill(msg::UnsupportedFloatBase, name), pos, value_end};
  } else if (base == NumberBase::Binary || base == NumberBase::Octal) {
    char limit = base == NumberBase::Binary ? '1' : '7';
    for (size_t i = pos + 2; i < value_end; ++i) {
      // `_` sorts above both limits and has to be exempted. `0b102` at position 0 reports bytes 4
      // to 5; only the first bad digit is reported.
      if (src[i] != '_' && src[i] > limit) {
        n.problem =
            Problem{msg::Fill(msg::InvalidDigit, base == NumberBase::Binary ? "2" : "8"), i, i + 1};
        break;
      }
    }
  }
  return n;
}

}  // namespace torvane::lex
