#include "token/builder.h"

#include "base/string.h"

#include "base/arena.h"
#include "base/check.h"
#include "token/escape.h"

namespace torvane::token {

namespace {

// Static storage for one-character punctuation text.
base::StringView PunctText(char c) {
  static constexpr char kAll[] = "!#$%&'*+,-./:;<=>?@^|~";
  for (const char* p = kAll; *p != '\0'; ++p) {
    if (*p == c) return {p, 1};
  }
  CHECK(false);
  return {};
}

// The classes of the characters `Code` reads; pointer loops over them keep the builder
// cheap even in an unoptimised build.
enum CodeClass : uint8_t { kSpace, kWord, kOpen, kClose, kQuote, kOperator };

CodeClass CodeClassOf(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
    return kWord;
  }
  switch (c) {
    case ' ': return kSpace;
    case '(': case '[': case '{': return kOpen;
    case ')': case ']': case '}': return kClose;
    case '\'': return kQuote;
    default: return kOperator;
  }
}

}  // namespace

Builder& Builder::Code(base::StringView code) {
  const char* p = code.data();
  const char* end = p + code.size();
  while (p < end) {
    const char* start = p;
    switch (CodeClassOf(*p)) {
      case kSpace:
        ++p;
        break;
      case kWord:
        while (p < end && CodeClassOf(*p) == kWord) ++p;
        Ident(base::StringView(start, static_cast<size_t>(p - start)));
        break;
      case kOpen:
        Open(*p == '(' ? Delim::Paren : *p == '[' ? Delim::Bracket : Delim::Brace);
        ++p;
        break;
      case kClose:
        Close();
        ++p;
        break;
      case kQuote:
        // A lifetime: the quote is joint with the identifier after it.
        Punct("'");
        out_.back().flag = 1;
        ++p;
        break;
      default:
        while (p < end && CodeClassOf(*p) == kOperator) ++p;
        Punct(base::StringView(start, static_cast<size_t>(p - start)));
    }
  }
  return *this;
}

Builder& Builder::Ident(base::StringView name, bool raw) {
  Token t;
  t.kind = Kind::Ident;
  t.text = name;
  t.flag = raw ? 1 : 0;
  t.span = span_;
  out_.push_back(t);
  return *this;
}

Builder& Builder::LocalName(base::StringView name) {
  Ident(name);
  out_.back().span = ResolvedAtCallSite(span_);
  return *this;
}

Builder& Builder::Punct(base::StringView ops) {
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

Builder& Builder::Literal(base::StringView text, LitKind kind) {
  Token t;
  t.kind = Kind::Literal;
  t.text = text;
  t.flag = static_cast<uint8_t>(kind);
  t.span = span_;
  out_.push_back(t);
  return *this;
}

Builder& Builder::StringLiteral(base::StringView value) {
  base::String text = "\"";
  AppendStrEscaped(text, value);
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
  return base::Move(out_);
}

}  // namespace torvane::token
