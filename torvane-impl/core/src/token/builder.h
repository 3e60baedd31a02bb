// Assembles output token sequences piece by piece. Every token the builder creates
// carries the builder's current span; copied tokens keep their own.
#pragma once

#include "base/inline.h"
#include "base/string_view.h"
#include "base/vector.h"

#include "token/token.h"

namespace torvane::token {

// Rust source text for `Builder::Code`: a space-separated list of words and punctuation
// such as "::core::fmt::Display" or "impl std::error::Error for". Identifiers, lifetimes
// ('a becomes a joint ' and an identifier), delimiters and the operator characters of
// Rust only; operator characters written together become joint punctuation. Only string
// literals convert, and the compiler splits them into tokens, so building from one costs
// a copy per token and no scanning.
class CodeText {
 public:
  consteval CodeText(const char* code) : text_(code) {  // NOLINT: implicit from a literal
    uint16_t piece = 0;
    for (uint32_t i = 0; NextPiece(code, i, piece);) {
      if (count_ == kCapacity) throw "Code text of too many tokens";
      pieces_[count_++] = piece;
    }
  }

 private:
  friend class Builder;
  friend struct CodeRun;
  enum PieceKind : uint16_t {
    kIdent,
    kPunct,
    kJointPunct,
    kOpenParen,
    kOpenBracket,
    kOpenBrace,
    kClose
  };
  static constexpr uint32_t kCapacity = 32, kOffsetBits = 7, kSizeBits = 6;
  static constexpr uint32_t kKindShift = kOffsetBits + kSizeBits;
  static constexpr uint32_t kOffsetMask = (1u << kOffsetBits) - 1,
                            kSizeMask = (1u << kSizeBits) - 1;
  // How a piece decodes, for the builder at run time and FixedCode at compile time: its
  // PieceKind is `piece >> kKindShift`; its token's kind and flag are kKinds and kFlags
  // at that index; a word's or punctuation's text starts `piece & kOffsetMask` bytes into
  // the literal and is `piece >> kOffsetBits & kSizeMask` long. (Each writes these steps
  // out: a shared function per token would cost the unoptimised build a call's worth of
  // instructions per token.)
  static constexpr Kind kKinds[] = {Kind::Ident, Kind::Punct, Kind::Punct, Kind::Open,
                                    Kind::Open,  Kind::Open,  Kind::Close};
  static constexpr uint8_t kFlags[] = {0,
                                       0,
                                       1,
                                       static_cast<uint8_t>(Delim::Paren),
                                       static_cast<uint8_t>(Delim::Bracket),
                                       static_cast<uint8_t>(Delim::Brace),
                                       0};

  static constexpr bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  static constexpr bool IsOperatorChar(char c) {
    switch (c) {
      case '!':
      case '#':
      case '$':
      case '%':
      case '&':
      case '*':
      case '+':
      case ',':
      case '-':
      case '.':
      case '/':
      case ':':
      case ';':
      case '<':
      case '=':
      case '>':
      case '?':
      case '@':
      case '^':
      case '|':
      case '~': return true;
      default: return false;
    }
  }
  // The piece at `code[i]`, after any spaces, with `i` moved past it; false at the end.
  // A piece is its kind, and the offset and length of its text in the literal.
  static constexpr bool NextPiece(const char* code, uint32_t& i, uint16_t& piece) {
    while (code[i] == ' ') ++i;
    const char c = code[i];
    if (c == '\0') return false;
    const uint32_t start = i++;
    uint32_t kind = kPunct;
    if (IsWordChar(c)) {
      while (IsWordChar(code[i])) ++i;
      kind = kIdent;
    } else if (c == '(' || c == '[' || c == '{') {
      kind = c == '(' ? kOpenParen : c == '[' ? kOpenBracket : kOpenBrace;
    } else if (c == ')' || c == ']' || c == '}') {
      kind = kClose;
    } else if (c == '\'') {
      kind = kJointPunct;  // a lifetime's quote, joint with its name
    } else if (!IsOperatorChar(c)) {
      throw "a character Code does not read";
    } else if (IsOperatorChar(code[i])) {
      kind = kJointPunct;
    }
    const uint32_t size = kind < kOpenParen ? i - start : 0;
    if (start >> kOffsetBits != 0 || size >> kSizeBits != 0) throw "Code text too long";
    piece = static_cast<uint16_t>(start | size << kOffsetBits | kind << kKindShift);
    return true;
  }

  const char* text_;
  uint32_t count_ = 0;
  uint16_t pieces_[kCapacity] = {};
};

// Tokens in static storage, appended as one block copy: what `FixedCode` holds.
struct CodeRun {
  const Token* tokens;
  uint32_t count;
  // The tokens of groups that open or close outside the run (in other calls), in order;
  // the groups inside it are complete.
  const uint8_t* loose;
  uint32_t loose_count;

 protected:
  // Makes the tokens of `code`, which must be `count` of them.
  constexpr void Make(const char* code, Token* out, uint8_t* out_loose);
};

// The `N` tokens of a `CodeText`, made by the compiler, for the code that every
// expansion emits (an implementation's attributes, a method's signature): declared once
// as a constant, they cost a block copy to append instead of a step per token. The
// compiler checks `N`.
template <uint32_t N>
class FixedCode : public CodeRun {
 public:
  consteval FixedCode(const char* code) : CodeRun{tokens_, N, loose_, 0} {  // NOLINT
    Make(code, tokens_, loose_);
  }

 private:
  Token tokens_[N];
  uint8_t loose_[N] = {};
};

constexpr void CodeRun::Make(const char* code, Token* out, uint8_t* out_loose) {
  if (count > 255) throw "FixedCode of more tokens than its loose ends can number";
  // As `Builder::Code` does it, the open groups chained through `partner`.
  uint32_t open = kNone;
  uint32_t i = 0;
  uint16_t piece = 0;
  for (uint32_t at = 0; CodeText::NextPiece(code, at, piece); ++i) {
    if (i == count) throw "FixedCode<N> of another number of tokens";
    const uint32_t kind = piece >> CodeText::kKindShift;
    Token& t = out[i];
    t.kind = CodeText::kKinds[kind];
    t.flag = CodeText::kFlags[kind];
    if (kind < CodeText::kOpenParen) {
      t.text = base::StringView(code + (piece & CodeText::kOffsetMask),
                                piece >> CodeText::kOffsetBits & CodeText::kSizeMask);
      continue;
    }
    if (kind != CodeText::kClose) {
      t.partner = open;
      open = i;
    } else if (open == kNone) {
      out_loose[loose_count++] = static_cast<uint8_t>(i);
    } else {
      Token& o = out[open];
      const uint32_t outer = o.partner;
      t.flag = o.flag;
      t.partner = o.partner = i - open;
      open = outer;
    }
  }
  if (i != count) throw "FixedCode<N> of another number of tokens";
  // The groups left open, outermost first: they close in later calls.
  const uint32_t first_open = loose_count;
  for (; open != kNone; open = out[open].partner) {
    out_loose[loose_count++] = static_cast<uint8_t>(open);
  }
  for (uint32_t a = first_open, b = loose_count; a + 1 < b; ++a, --b) {
    const uint8_t x = out_loose[a];
    out_loose[a] = out_loose[b - 1];
    out_loose[b - 1] = x;
  }
}

class Builder {
 public:
  TORVANE_INLINE explicit Builder(SpanId span = kCallSite) : span_(span) {}

  // The span given to created tokens from now on.
  TORVANE_INLINE Builder& Span(SpanId span) {
    span_ = span;
    return *this;
  }
  SpanId span() const { return span_; }

  // The tokens of `code`; its groups may open and close across calls.
  Builder& Code(const CodeText& code);
  Builder& Code(const CodeRun& code);
  Builder& Ident(base::StringView name, bool raw = false);
  // A name the generated code binds itself (`self`, a pattern binding): located at the
  // builder's span but resolved at the call site, where the binding is.
  Builder& LocalName(base::StringView name);
  // A reference to a name the generated code binds at `binding` (a field's pattern
  // binding): located at the builder's span but resolved as the binding is.
  Builder& BoundName(base::StringView name, bool raw, SpanId binding);
  // A punctuation sequence, joint inside (as "::" or "->"), alone at the end.
  TORVANE_INLINE Builder& Punct(const CodeText& ops) { return Code(ops); }
  // One punctuation character, alone.
  Builder& Punct(char c);
  // A literal whose text the engine made itself (validated by construction).
  Builder& Literal(base::StringView text, LitKind kind);
  Builder& StringLiteral(base::StringView value);
  Builder& UnsuffixedInt(uint32_t value);

  Builder& Open(Delim delim);
  Builder& Close();

  // Copies input tokens (whole groups included) unchanged.
  Builder& Append(const TokenStream& from, Range range);
  Builder& Append(const TokenStream& from);
  Builder& Append(const Token& token);

  // Room for `n` tokens in all, so that building up to that many copies nothing.
  void Reserve(size_t n) { out_.reserve(n); }

  bool empty() const { return out_.empty(); }
  const TokenStream& stream() const { return out_; }
  TokenStream Take();

 private:
  // Closes the innermost open group with the Close at `at`.
  void CloseAt(uint32_t at);

  TokenStream out_;
  // The innermost group still open, or kNone. An open group's `partner` holds the index
  // of the group around it until it closes, so the open groups need no storage of their
  // own.
  uint32_t open_ = kNone;
  SpanId span_;
};

// Sets a builder's span for a scope and restores the previous one after.
class SpanScope {
 public:
  SpanScope(Builder& builder, SpanId span) : builder_(builder), saved_(builder.span()) {
    builder.Span(span);
  }
  ~SpanScope() { builder_.Span(saved_); }
  SpanScope(const SpanScope&) = delete;
  SpanScope& operator=(const SpanScope&) = delete;

 private:
  Builder& builder_;
  SpanId saved_;
};

}  // namespace torvane::token
