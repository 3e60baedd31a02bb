// The token model: a flat array of tokens in which every group is an `Open` entry and a
// matching `Close` entry that know each other, so skipping a group is O(1).
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // uint8_t, uint32_t
#include <cstring>  // std::memcmp
#include "base/check.h"
#include "base/inline.h"
#include "base/string_view.h"
#include "base/vector.h"

namespace torvane::token {

// Index into the span table of the expansion's input; 0 is the call site. A span never
// crosses as a location: the bridge and the lexer keep the table, the engine passes ids.
using SpanId = uint32_t;
inline constexpr SpanId kCallSite = 0;

// A span id with this bit set is located where the rest of the id points but resolves
// names as the call site does. Generated names that the generated code binds itself
// (`self`, pattern bindings) take it when they point at the user's tokens: those may come
// from another macro's caller, whose hygiene context cannot see the binding. Input span
// ids stay below it.
inline constexpr SpanId kResolvedAtCallSite = 0x80000000u;
constexpr SpanId ResolvedAtCallSite(SpanId span) {
  return span == kCallSite ? kCallSite : span | kResolvedAtCallSite;
}
// Where a span id points, without the resolution bit.
constexpr SpanId LocationOf(SpanId span) { return span & ~kResolvedAtCallSite; }

enum class Kind : uint8_t { Ident, Punct, Literal, Open, Close };

enum class Delim : uint8_t { Paren, Brace, Bracket, None };

enum class LitKind : uint8_t {
  Str,      // "..." and r#"..."#
  ByteStr,  // b"..." and br"..."
  CStr,     // c"..." and cr"..."
  Char,     // 'x'
  Byte,     // b'x'
  Int,      // 1, 0x1f, 1u8
  Float,    // 1.0, 1e5, 1f32
};

// A token. Text points at the input (for input tokens) or at static or arena storage;
// it lives as long as the expansion.
//  - Ident: `text` is the name without any `r#`; `flag` is 1 for a raw identifier;
//    `resolved_at()` is kCallSite, or the input span id of a binding the generated code
//    made (a field's pattern binding) whose hygiene context the identifier resolves
//    names in while it stays located at `span`.
//  - Punct: `text` is one character; `flag` is 1 when joint with the next punctuation.
//  - Literal: `text` is the literal's source text; `flag` is its `LitKind`; `origin()` is
//    the 1-based index of the input literal it came from (0 for a literal the engine made).
//  - Open/Close: `flag` is the `Delim`; `partner` is the distance between the two ends.
//    `span` of Open is the whole group, `open_span()` its opening delimiter; `span` of
//    Close is the closing delimiter.
// `open_span`, `origin` and `resolved_at` share one slot, as no kind has two of them;
// their accessors check the kind in builds with debug checks.
struct Token {
  base::StringView text;
  SpanId span = kCallSite;
  uint32_t partner = 0;
  // The kind's field of the three, 0 (kCallSite) for Punct and Close. Through the
  // accessors below; directly only in the loops over every token that know its kind
  // (the wire codec, the builder), which an unoptimised build would slow with a call per
  // token, and to compare or clear the slot whatever the kind.
  uint32_t slot = 0;
  Kind kind = Kind::Ident;
  uint8_t flag = 0;

  TORVANE_INLINE SpanId open_span() const {
    TORVANE_DCHECK(kind == Kind::Open);
    return slot;
  }
  TORVANE_INLINE void set_open_span(SpanId delimiter) {
    TORVANE_DCHECK(kind == Kind::Open);
    slot = delimiter;
  }
  TORVANE_INLINE uint32_t origin() const {
    TORVANE_DCHECK(kind == Kind::Literal);
    return slot;
  }
  TORVANE_INLINE void set_origin(uint32_t literal) {
    TORVANE_DCHECK(kind == Kind::Literal);
    slot = literal;
  }
  TORVANE_INLINE SpanId resolved_at() const {
    TORVANE_DCHECK(kind == Kind::Ident);
    return slot;
  }
  TORVANE_INLINE void set_resolved_at(SpanId binding) {
    TORVANE_DCHECK(kind == Kind::Ident);
    slot = binding;
  }

  TORVANE_INLINE bool IsIdent(base::StringView name) const {
    return kind == Kind::Ident && flag == 0 && text == name;
  }
  // A name written as a literal, whose length the compiler knows: none counted at run
  // time, as an unoptimised build would for a view of it.
  template <size_t N>
  TORVANE_INLINE bool IsIdent(const char (&name)[N]) const {
    return kind == Kind::Ident && flag == 0 && text.size() == N - 1 &&
           std::memcmp(text.data(), name, N - 1) == 0;
  }
  TORVANE_INLINE bool IsPunct(char c) const {
    return kind == Kind::Punct && text.size() == 1 && text[0] == c;
  }
  TORVANE_INLINE bool IsJoint() const { return kind == Kind::Punct && flag != 0; }
  TORVANE_INLINE bool IsOpen(Delim d) const {
    return kind == Kind::Open && flag == static_cast<uint8_t>(d);
  }
  TORVANE_INLINE bool IsRaw() const { return kind == Kind::Ident && flag != 0; }
  TORVANE_INLINE Delim delim() const { return static_cast<Delim>(flag); }
  TORVANE_INLINE LitKind lit_kind() const { return static_cast<LitKind>(flag); }
};
static_assert(sizeof(Token) <= 32, "tokens are copied freely; keep them small");

using TokenStream = base::Vector<Token>;

// Makes the identifier `t` resolve names as the token at `binding` does, wherever `t`
// is located: a reference to a binding that may come from another hygiene context.
TORVANE_INLINE void ResolveAs(Token& t, SpanId binding) {
  if (binding == kCallSite) {
    t.span = ResolvedAtCallSite(t.span);
  } else if (binding != t.span) {
    t.set_resolved_at(binding);
  }
}

// A half-open range of token indices into one stream.
struct Range {
  uint32_t begin = 0;
  uint32_t end = 0;
  TORVANE_INLINE bool empty() const { return begin >= end; }
  TORVANE_INLINE uint32_t size() const { return end - begin; }
};

inline constexpr uint32_t kNone = 0xFFFFFFFFu;

// Index just past the token at `i` (past its whole group for an Open).
TORVANE_INLINE uint32_t Next(const TokenStream& ts, uint32_t i) {
  return ts[i].kind == Kind::Open ? i + ts[i].partner + 1 : i + 1;
}

// The first and last spans of a range, as compile errors use them.
SpanId FirstSpan(const TokenStream& ts, Range r);
SpanId LastSpan(const TokenStream& ts, Range r);

// The operators of more than one character, which the token stream gives as joint
// punctuation; each of three characters comes before the two-character one it begins.
inline constexpr base::StringView kJointOperators[] = {
    "<<=", ">>=", "...", "..=", "::", "->", "=>", "==", "!=", "<=", ">=", "&&",
    "||",  "<<",  ">>",  "+=",  "-=", "*=", "/=", "%=", "^=", "&=", "|=", ".."};

// The Rust keywords, strict and reserved, of the 2021 edition.
bool IsKeyword(base::StringView text);

// The words an identifier cannot take raw (`r#self` is an error): the path-segment
// keywords `crate`, `self`, `super`, `Self`, and `_`.
bool CannotBeRaw(base::StringView text);

// Classifies literal text that is known to be a valid literal; `suffix` receives the
// suffix (after the value), or stays empty.
LitKind ClassifyLiteral(base::StringView text, base::StringView* suffix = nullptr);

}  // namespace torvane::token
