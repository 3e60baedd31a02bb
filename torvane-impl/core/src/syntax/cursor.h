// A copyable position in a token stream, bounded by the end of a group (or the stream).
// A fork is a copy; committing is an assignment.
#pragma once

#include "token/token.h"

namespace torvane::syntax {

struct Cursor {
  const token::TokenStream* tokens = nullptr;
  uint32_t pos = 0;
  uint32_t end = 0;

  // The whole stream.
  static Cursor Over(const token::TokenStream& ts) {
    return Cursor{&ts, 0, static_cast<uint32_t>(ts.size())};
  }
  // The contents of the group whose Open is at `open`.
  static Cursor Inside(const token::TokenStream& ts, uint32_t open) {
    return Cursor{&ts, open + 1, open + ts[open].partner};
  }

  bool AtEnd() const { return pos >= end; }
  // The token `ahead` positions on (in token trees), or null past the end.
  const token::Token* Peek(uint32_t ahead = 0) const {
    uint32_t p = pos;
    for (uint32_t i = 0; i < ahead && p < end; ++i) p = token::Next(*tokens, p);
    return p < end ? &(*tokens)[p] : nullptr;
  }
  // Advances past one token tree and returns the index it was at.
  uint32_t Bump() {
    uint32_t at = pos;
    pos = token::Next(*tokens, pos);
    return at;
  }
  bool EatPunct(char c) {
    const token::Token* t = Peek();
    if (t == nullptr || !t->IsPunct(c)) return false;
    Bump();
    return true;
  }
  bool EatIdent(base::StringView name) {
    const token::Token* t = Peek();
    if (t == nullptr || !t->IsIdent(name)) return false;
    Bump();
    return true;
  }
};

}  // namespace torvane::syntax
