#include "token/token.h"

#include <cstring>  // std::memcmp

#include "base/utility.h"

namespace torvane::token {

SpanId FirstSpan(const TokenStream& ts, Range r) {
  return r.empty() ? kCallSite : ts[r.begin].span;
}

SpanId LastSpan(const TokenStream& ts, Range r) {
  return r.empty() ? kCallSite : ts[r.end - 1].span;
}

bool IsKeyword(base::StringView text) {
  // The keywords grouped by length, each group one run of equal-length words, so that a
  // lookup compares only words of the right length.
  static constexpr const char* kByLength[] = {
      "",
      "",
      "asdofnifin",
      "boxdynforletmodmutpubreftryuse",
      "Selfelseenumimplloopmoveprivselftruetype",
      "asyncawaitbreakconstcratefalsefinalmacromatchsupertraitwherewhileyield",
      "becomeexternreturnstaticstructtypeofunsafe",
      "unsizedvirtual",
      "abstractcontinueoverride"};
  size_t n = text.size();
  if (n >= base::Size(kByLength)) return false;
  const char* t = text.data();
  // No keyword but `Self` starts with a capital (as most type names do), a digit or `_`.
  if (n != 0 && t[0] < 'a') return n == 4 && std::memcmp(t, "Self", 4) == 0;
  for (const char* k = kByLength[n]; *k != '\0'; k += n) {
    if (k[0] == t[0] && std::memcmp(k, t, n) == 0) return true;
  }
  return false;
}

bool CannotBeRaw(base::StringView text) {
  return text == "crate" || text == "self" || text == "super" || text == "Self" || text == "_";
}

namespace {

bool IsIdentContinue(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Position just past the closing quote of a (raw) string or char body starting at `i`.
size_t SkipQuoted(base::StringView t, size_t i) {
  size_t hashes = 0;
  if (i >= t.size()) return t.size();
  if (t[i] == 'r') {
    ++i;
    while (i < t.size() && t[i] == '#') ++hashes, ++i;
    // i now at the opening quote; the literal's end is the last quote + hashes
    size_t end = t.size();
    while (end > i && t[end - 1] != '"') --end;
    return end;
  }
  char quote = t[i];
  for (++i; i < t.size();) {
    // The quote, if it comes before the next backslash; else on past what that escapes.
    base::StringView upto = t.substr(0, t.find('\\', i));
    size_t q = upto.find(quote, i);
    if (q != base::StringView::npos) return q + 1;
    i = upto.size() + 2;
  }
  return t.size();
}

}  // namespace

LitKind ClassifyLiteral(base::StringView t, base::StringView* suffix) {
  LitKind kind;
  size_t end;
  if (t.empty()) return LitKind::Int;
  size_t body = 0;
  if (t[0] == 'b' && t.size() > 1 && t[1] == '\'') {
    kind = LitKind::Byte, body = 1;
  } else if (t[0] == 'b' || t[0] == 'c') {
    kind = t[0] == 'b' ? LitKind::ByteStr : LitKind::CStr, body = 1;
  } else if (t[0] == '\'') {
    kind = LitKind::Char;
  } else if (t[0] == '"' || t[0] == 'r') {
    kind = LitKind::Str;
  } else {
    // Numbers: the value runs over digits, letters of hex/exponent, '.', '_' and a sign
    // after an exponent; the suffix starts at the first letter that cannot belong to it.
    bool hex = t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    bool radix = t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'o' || t[1] == 'b');
    bool is_float = false;
    size_t i = radix ? 2 : 0;
    for (; i < t.size(); ++i) {
      char c = t[i];
      if ((c >= '0' && c <= '9') || c == '_') continue;
      if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) continue;
      if (!radix && c == '.') {
        is_float = true;
        continue;
      }
      if (!radix && (c == 'e' || c == 'E') && i + 1 < t.size() &&
          ((t[i + 1] >= '0' && t[i + 1] <= '9') || t[i + 1] == '+' || t[i + 1] == '-' ||
           t[i + 1] == '_')) {
        is_float = true;
        ++i;
        continue;
      }
      break;
    }
    base::StringView sfx = t.substr(i);
    if (sfx == "f32" || sfx == "f64" || sfx == "f16" || sfx == "f128") is_float = true;
    if (suffix != nullptr) *suffix = sfx;
    return is_float ? LitKind::Float : LitKind::Int;
  }
  end = SkipQuoted(t, body);
  size_t s = end;
  while (s < t.size() && IsIdentContinue(t[s])) ++s;
  if (suffix != nullptr) *suffix = t.substr(end, s - end);
  return kind;
}

}  // namespace torvane::token
