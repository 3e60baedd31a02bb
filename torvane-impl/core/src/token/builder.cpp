#include "token/builder.h"

#include <string>  // std::string

#include "base/arena.h"
#include "base/check.h"

namespace torvane::token {

namespace {

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_';
}

// Static storage for one-character punctuation text.
std::string_view PunctText(char c) {
  static constexpr char kAll[] = "!#$%&'*+,-./:;<=>?@^|~";
  for (const char* p = kAll; *p != '\0'; ++p) {
    if (*p == c) return {p, 1};
  }
  CHECK(false);
  return {};
}

}  // namespace

Builder& Builder::Code(std::string_view code) {
  size_t i = 0;
  while (i < code.size()) {
    char c = code[i];
    if (c == ' ') {
      ++i;
    } else if (IsWordChar(c)) {
      size_t j = i;
      while (j < code.size() && IsWordChar(code[j])) ++j;
      Ident(code.substr(i, j - i));
      i = j;
    } else if (c == '(' || c == '[' || c == '{') {
      Open(c == '(' ? Delim::Paren : c == '[' ? Delim::Bracket : Delim::Brace);
      ++i;
    } else if (c == ')' || c == ']' || c == '}') {
      Close();
      ++i;
    } else if (c == '\'') {
      // A lifetime: the quote is joint with the identifier after it.
      Token t;
      t.kind = Kind::Punct;
      t.text = PunctText('\'');
      t.flag = 1;
      t.span = span_;
      out_.push_back(t);
      ++i;
    } else {
      size_t j = i;
      while (j < code.size() && code[j] != ' ' && !IsWordChar(code[j]) && code[j] != '(' &&
             code[j] != ')' && code[j] != '[' && code[j] != ']' && code[j] != '{' &&
             code[j] != '}' && code[j] != '\'') {
        ++j;
      }
      Punct(code.substr(i, j - i));
      i = j;
    }
  }
  return *this;
}

Builder& Builder::Ident(std::string_view name, bool raw) {
  Token t;
  t.kind = Kind::Ident;
  t.text = name;
  t.flag = raw ? 1 : 0;
  t.span = span_;
  out_.push_back(t);
  return *this;
}

Builder& Builder::Punct(std::string_view ops) {
  for (size_t i = 0; i < ops.size(); ++i) {
    Token t;
    t.kind = Kind::Punct;
    t.text = PunctText(ops[i]);
    t.flag = i + 1 < ops.size() ? 1 : 0;
    t.span = span_;
    out_.push_back(t);
  }
  return *this;
}

Builder& Builder::Literal(std::string_view text, LitKind kind) {
  Token t;
  t.kind = Kind::Literal;
  t.text = text;
  t.flag = static_cast<uint8_t>(kind);
  t.span = span_;
  out_.push_back(t);
  return *this;
}

Builder& Builder::StringLiteral(std::string_view value) {
  std::string text = "\"";
  static constexpr char kHex[] = "0123456789abcdef";
  for (char ch : value) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += ch;
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 15];
    } else {
      text += ch;
    }
  }
  text += '"';
  return Literal(base::Arena::Current().Intern(text), LitKind::Str);
}

Builder& Builder::UnsuffixedInt(uint32_t value) {
  return Literal(base::Arena::Current().InternDecimal("", value), LitKind::Int);
}

Builder& Builder::Open(Delim delim) {
  Token t;
  t.kind = Kind::Open;
  t.flag = static_cast<uint8_t>(delim);
  t.span = span_;
  t.open_span = span_;
  open_.push_back(static_cast<uint32_t>(out_.size()));
  out_.push_back(t);
  return *this;
}

Builder& Builder::Close() {
  CHECK(!open_.empty());
  uint32_t open = open_.back();
  open_.pop_back();
  Token t;
  t.kind = Kind::Close;
  t.flag = out_[open].flag;
  t.span = out_[open].span;
  t.partner = static_cast<uint32_t>(out_.size()) - open;
  out_[open].partner = t.partner;
  out_.push_back(t);
  return *this;
}

Builder& Builder::Append(const TokenStream& from, Range range) {
  CHECK(range.end <= from.size());
  if (!range.empty()) out_.insert(out_.end(), from.begin() + range.begin, from.begin() + range.end);
  return *this;
}

Builder& Builder::Append(const TokenStream& from) {
  out_.insert(out_.end(), from.begin(), from.end());
  return *this;
}

Builder& Builder::Append(const Token& token) {
  CHECK(token.kind != Kind::Open && token.kind != Kind::Close);
  out_.push_back(token);
  return *this;
}

TokenStream Builder::Take() {
  CHECK(open_.empty());
  return std::move(out_);
}

}  // namespace torvane::token
