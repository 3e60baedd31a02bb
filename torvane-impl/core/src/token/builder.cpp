#include "token/builder.h"

#include "base/string.h"

#include "base/arena.h"
#include "base/check.h"

namespace torvane::token {

namespace {

// A new token at the end of `out`; every field set.
TORVANE_INLINE Token& NewToken(TokenStream& out, SpanId span, Kind kind, uint8_t flag) {
  Token& t = *out.grow_by(1);
  t.text = {};
  t.span = span;
  t.open_span = kCallSite;
  t.partner = 0;
  t.origin = 0;
  t.kind = kind;
  t.flag = flag;
  return t;
}

}  // namespace

Builder& Builder::Code(const CodeText& code) {
  constexpr uint32_t kSizeShift = CodeText::kOffsetBits;
  constexpr uint32_t kKindShift = CodeText::kOffsetBits + CodeText::kSizeBits;
  constexpr uint32_t kOffsetMask = (1u << CodeText::kOffsetBits) - 1;
  constexpr uint32_t kSizeMask = (1u << CodeText::kSizeBits) - 1;
  uint32_t at = static_cast<uint32_t>(out_.size());
  out_.grow_by(code.count_);
  Token* tokens = out_.data();
  for (uint32_t i = 0; i < code.count_; ++i, ++at) {
    uint32_t piece = code.pieces_[i];
    Token& t = tokens[at];
    t.text = base::StringView(code.text_ + (piece & kOffsetMask), piece >> kSizeShift & kSizeMask);
    t.span = span_;
    t.open_span = kCallSite;
    t.partner = 0;
    t.origin = 0;
    t.flag = 0;
    switch (piece >> kKindShift) {
      case CodeText::kIdent:
        t.kind = Kind::Ident;
        break;
      case CodeText::kPunct:
        t.kind = Kind::Punct;
        break;
      case CodeText::kJointPunct:
        t.kind = Kind::Punct;
        t.flag = 1;
        break;
      case CodeText::kOpenParen:
      case CodeText::kOpenBracket:
      case CodeText::kOpenBrace: {
        t.kind = Kind::Open;
        uint32_t kind = piece >> kKindShift;
        t.flag = static_cast<uint8_t>(kind == CodeText::kOpenParen     ? Delim::Paren
                                      : kind == CodeText::kOpenBracket ? Delim::Bracket
                                                                       : Delim::Brace);
        t.text = {};
        t.open_span = span_;
        t.partner = open_;
        open_ = at;
        break;
      }
      default: {
        CHECK(open_ != kNone);
        Token& open = tokens[open_];
        uint32_t outer = open.partner;
        t.text = {};
        t.kind = Kind::Close;
        t.flag = open.flag;
        t.span = open.span;
        t.partner = open.partner = at - open_;
        open_ = outer;
      }
    }
  }
  return *this;
}

Builder& Builder::Ident(base::StringView name, bool raw) {
  NewToken(out_, span_, Kind::Ident, raw ? 1 : 0).text = name;
  return *this;
}

Builder& Builder::Literal(base::StringView text, LitKind kind) {
  NewToken(out_, span_, Kind::Literal, static_cast<uint8_t>(kind)).text = text;
  return *this;
}

Builder& Builder::StringLiteral(base::StringView value) {
  base::String text = "\"";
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
  uint32_t at = static_cast<uint32_t>(out_.size());
  Token& t = NewToken(out_, span_, Kind::Open, static_cast<uint8_t>(delim));
  t.open_span = span_;
  t.partner = open_;
  open_ = at;
  return *this;
}

Builder& Builder::Close() {
  CHECK(open_ != kNone);
  uint32_t at = static_cast<uint32_t>(out_.size());
  Token& t = NewToken(out_, span_, Kind::Close, 0);
  Token& open = out_[open_];
  uint32_t outer = open.partner;
  t.flag = open.flag;
  t.span = open.span;
  t.partner = open.partner = at - open_;
  open_ = outer;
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
  CHECK(open_ == kNone);
  return base::Move(out_);
}

}  // namespace torvane::token
