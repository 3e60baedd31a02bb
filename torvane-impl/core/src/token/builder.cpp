/*
 * Builds one flat token vector from packed text pieces, ready-made runs, single values and copied
 * tokens. While a group is open, its Open's partner holds the index of the group around it and
 * open_ names the innermost; closing replaces that link with the distance between the two ends,
 * which holds wherever the tokens are copied. A group may open and close in different calls, but
 * Take needs them all closed.
 */
#include "token/builder.h"

#include <cstring>  // std::memcpy

#include "base/arena.h"
#include "base/check.h"
#include "base/string.h"
#include "token/escape.h"

namespace torvane::token {

namespace {

// A new token at the end of `out`; every field set.
TORVANE_INLINE Token& NewToken(TokenStream& out, SpanId span, Kind kind, uint8_t flag) {
  Token& t = *out.grow_by(1);
  t.text = {};
  t.span = span;
  t.partner = 0;
  t.slot = kCallSite;  // whatever the kind
  t.kind = kind;
  t.flag = flag;
  return t;
}

}  // namespace

Builder& Builder::Code(const CodeText& code) {
  const SpanId span = span_;
  const char* const text = code.text_;
  const uint32_t first = static_cast<uint32_t>(out_.size());
  // Points at the start of the whole stream, so t - tokens below is a stream index. Nothing in the
  // loop may grow out_, as that could leave both pointers dangling.
  Token* const tokens = out_.grow_by(code.count_) - first;
  Token* t = tokens + first;
  const uint16_t* const end = code.pieces_ + code.count_;
  for (const uint16_t* piece = code.pieces_; piece != end; ++piece, ++t) {
    const uint32_t p = *piece;
    const uint32_t kind = p >> CodeText::kKindShift;
    t->span = span;
    t->partner = 0;
    t->slot = kCallSite;
    t->kind = CodeText::kKinds[kind];
    t->flag = CodeText::kFlags[kind];
    // In "::core" the word starts at offset 2 and is 4 long, so its piece is 2 | 4 << 7 = 514; the
    // mask gives back 2 and the shift 4.
    if (kind < CodeText::kOpenParen) {
      t->text = base::StringView(text + (p & CodeText::kOffsetMask),
                                 p >> CodeText::kOffsetBits & CodeText::kSizeMask);
      continue;
    }
    t->text = {};
    const uint32_t at = static_cast<uint32_t>(t - tokens);
    if (kind != CodeText::kClose) {
      t->slot = span;  // open_span
      t->partner = open_;
      open_ = at;
    } else {
      CloseAt(at);
    }
  }
  return *this;
}

Builder& Builder::Code(const CodeRun& code) {
  const uint32_t first = static_cast<uint32_t>(out_.size());
  Token* const t = out_.grow_by(code.count);
  // Groups complete within the run hold distances in partner, so they need no adjusting for where
  // the block lands.
  std::memcpy(static_cast<void*>(t), code.tokens, code.count * sizeof(Token));
  // The run's tokens are at the call site, where most code is.
  if (span_ != kCallSite) {
    for (uint32_t i = 0; i < code.count; ++i) {
      t[i].span = span_;
      if (t[i].kind == Kind::Open) t[i].set_open_span(span_);
    }
  }
  // The list has closes first, then opens from the outermost in: for ") -> {" token 0 closes a
  // group, then token 3 opens one. This follows the span loop because CloseAt gives a Close its
  // Open's span, which may differ from span_.
  for (uint32_t k = 0; k < code.loose_count; ++k) {
    const uint32_t at = first + code.loose[k];
    if (out_[at].kind == Kind::Close) {
      CloseAt(at);
    } else {
      out_[at].partner = open_;
      open_ = at;
    }
  }
  return *this;
}

Builder& Builder::Ident(base::StringView name, bool raw) {
  NewToken(out_, span_, Kind::Ident, raw ? 1 : 0).text = name;
  return *this;
}

Builder& Builder::LocalName(base::StringView name) { return BoundName(name, false, kCallSite); }

Builder& Builder::BoundName(base::StringView name, bool raw, SpanId binding) {
  Ident(name, raw);
  ResolveAs(out_.back(), binding);
  return *this;
}

Builder& Builder::Punct(char c) {
  // Static text for every printable ASCII character, from the space on.
  static constexpr char kPrintable[] =
      " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
      "abcdefghijklmnopqrstuvwxyz{|}~";
  TORVANE_CHECK(c > ' ' && c <= '~');
  // The text is static because c is gone on return: '+' is 43, so its text is at index 43 - 32 =
  // 11.
  NewToken(out_, span_, Kind::Punct, 0).text = base::StringView(kPrintable + (c - ' '), 1);
  return *this;
}

Builder& Builder::Literal(base::StringView text, LitKind kind) {
  NewToken(out_, span_, Kind::Literal, static_cast<uint8_t>(kind)).text = text;
  return *this;
}

Builder& Builder::StringLiteral(base::StringView value) {
  base::String text = "\"";
  AppendStrEscaped(text, value);
  text += '"';
  // Interned because the local string dies on return while the token still refers to its text.
  return Literal(base::Arena::Current().Intern(text), LitKind::Str);
}

Builder& Builder::UnsuffixedInt(uint32_t value) {
  return Literal(base::Arena::Current().InternDecimal("", value), LitKind::Int);
}

Builder& Builder::Open(Delim delim) {
  uint32_t at = static_cast<uint32_t>(out_.size());
  Token& t = NewToken(out_, span_, Kind::Open, static_cast<uint8_t>(delim));
  t.slot = span_;  // open_span
  t.partner = open_;
  open_ = at;
  return *this;
}

Builder& Builder::Close() {
  NewToken(out_, span_, Kind::Close, 0);
  CloseAt(static_cast<uint32_t>(out_.size() - 1));
  return *this;
}

void Builder::CloseAt(uint32_t at) {
  TORVANE_CHECK(open_ != kNone);
  Token& t = out_[at];
  Token& open = out_[open_];
  // Read before partner is overwritten. With an Open at 4 inside one at 1, a Close at 9 sets both
  // partners to 5 and open_ back to 1.
  uint32_t outer = open.partner;
  t.flag = open.flag;
  t.span = open.span;
  t.partner = open.partner = at - open_;
  open_ = outer;
}

Builder& Builder::Append(const TokenStream& from, Range range) {
  TORVANE_CHECK(range.end <= from.size());
  // Leaves open_ alone, so the range must hold whole groups for their partner distances to stay
  // true.
  if (!range.empty()) out_.insert(out_.end(), from.begin() + range.begin, from.begin() + range.end);
  return *this;
}

Builder& Builder::Append(const TokenStream& from) {
  out_.insert(out_.end(), from.begin(), from.end());
  return *this;
}

Builder& Builder::Append(const Token& token) {
  TORVANE_CHECK(token.kind != Kind::Open && token.kind != Kind::Close);
  out_.push_back(token);
  return *this;
}

TokenStream Builder::Take() {
  TORVANE_CHECK(open_ == kNone);
  return base::Move(out_);
}

}  // namespace torvane::token
