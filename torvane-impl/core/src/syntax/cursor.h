// A copyable position in a token stream, bounded by the end of a group (or the stream).
// A fork is a copy; committing is an assignment.
#pragma once

#include "base/inline.h"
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

  // Just the token tree at the cursor (nothing at the end).
  Cursor NextTree() const { return Cursor{tokens, pos, AtEnd() ? pos : token::Next(*tokens, pos)}; }
  // The contents of the invisible groups that are all the cursor holds, or the cursor
  // itself when it holds anything else. A declarative macro passes a fragment (`$t:ty`,
  // `$l:lifetime`, `$e:expr`, ...) in such a group, and the fragment means what it holds:
  // every rule that looks through invisible groups at tokens does it here.
  Cursor Peeled() const {
    Cursor c = *this;
    while (c.pos < c.end && (*c.tokens)[c.pos].IsOpen(token::Delim::None) &&
           token::Next(*c.tokens, c.pos) == c.end) {
      c = Cursor{c.tokens, c.pos + 1, c.end - 1};
    }
    return c;
  }

  TORVANE_INLINE bool AtEnd() const { return pos >= end; }
  // The token at the cursor, or null at the end.
  TORVANE_INLINE const token::Token* Peek() const { return pos < end ? &(*tokens)[pos] : nullptr; }
  // The token `ahead` positions on (in token trees), or null past the end.
  const token::Token* Peek(uint32_t ahead) const {
    uint32_t p = pos;
    for (uint32_t i = 0; i < ahead && p < end; ++i) p = token::Next(*tokens, p);
    return p < end ? &(*tokens)[p] : nullptr;
  }
  // Advances past one token tree and returns the index it was at.
  TORVANE_INLINE uint32_t Bump() {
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
  template <size_t N>
  bool EatIdent(const char (&name)[N]) {
    const token::Token* t = Peek();
    if (t == nullptr || !t->IsIdent(name)) return false;
    Bump();
    return true;
  }
};

// What the token at the cursor is (false at the end): punctuation `ch`, the opening
// delimiter of a `d` group, a non-raw identifier `name` (as a keyword is tested).
TORVANE_INLINE bool AtPunct(const Cursor& c, char ch) {
  const token::Token* t = c.Peek();
  return t != nullptr && t->IsPunct(ch);
}
TORVANE_INLINE bool AtOpen(const Cursor& c, token::Delim d) {
  const token::Token* t = c.Peek();
  return t != nullptr && t->IsOpen(d);
}
template <size_t N>
TORVANE_INLINE bool AtKeyword(const Cursor& c, const char (&name)[N]) {
  const token::Token* t = c.Peek();
  return t != nullptr && t->IsIdent(name);
}

}  // namespace torvane::syntax
