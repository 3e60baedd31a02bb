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
    uint32_t i = 0;
    while (code[i] != '\0') {
      char c = code[i];
      if (c == ' ') {
        ++i;
      } else if (IsWordChar(c)) {
        uint32_t start = i;
        while (IsWordChar(code[i])) ++i;
        Add(kIdent, start, i - start);
      } else if (c == '(' || c == '[' || c == '{') {
        Add(c == '(' ? kOpenParen : c == '[' ? kOpenBracket : kOpenBrace, i++, 0);
      } else if (c == ')' || c == ']' || c == '}') {
        Add(kClose, i++, 0);
      } else if (c == '\'') {
        Add(kJointPunct, i++, 1);  // a lifetime's quote, joint with its name
      } else if (IsOperatorChar(c)) {
        for (; IsOperatorChar(code[i]); ++i) {
          Add(IsOperatorChar(code[i + 1]) ? kJointPunct : kPunct, i, 1);
        }
      } else {
        throw "a character Code does not read";
      }
    }
  }

 private:
  friend class Builder;
  enum PieceKind : uint16_t {
    kIdent, kPunct, kJointPunct, kOpenParen, kOpenBracket, kOpenBrace, kClose
  };
  // A piece is its kind, and the offset and length of its text in the literal.
  static constexpr uint32_t kCapacity = 48, kOffsetBits = 7, kSizeBits = 6;

  static constexpr bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_';
  }
  static constexpr bool IsOperatorChar(char c) {
    switch (c) {
      case '!': case '#': case '$': case '%': case '&': case '*': case '+': case ',':
      case '-': case '.': case '/': case ':': case ';': case '<': case '=': case '>':
      case '?': case '@': case '^': case '|': case '~':
        return true;
      default:
        return false;
    }
  }
  consteval void Add(PieceKind kind, uint32_t offset, uint32_t size) {
    if (count_ == kCapacity) throw "Code text of too many tokens";
    if (offset >> kOffsetBits != 0 || size >> kSizeBits != 0) throw "Code text too long";
    pieces_[count_++] = static_cast<uint16_t>(
        offset | size << kOffsetBits | static_cast<uint32_t>(kind) << (kOffsetBits + kSizeBits));
  }

  const char* text_;
  uint32_t count_ = 0;
  uint16_t pieces_[kCapacity] = {};
};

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
  Builder& Ident(base::StringView name, bool raw = false);
  // A name the generated code binds itself (`self`, a pattern binding): located at the
  // builder's span but resolved at the call site, where the binding is.
  Builder& LocalName(base::StringView name);
  // A reference to a name the generated code binds at `binding` (a field's pattern
  // binding): located at the builder's span but resolved as the binding is.
  Builder& BoundName(base::StringView name, bool raw, SpanId binding);
  // A punctuation sequence, joint inside (as "::" or "->"), alone at the end.
  TORVANE_INLINE Builder& Punct(const CodeText& ops) { return Code(ops); }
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

  bool empty() const { return out_.empty(); }
  const TokenStream& stream() const { return out_; }
  TokenStream Take();

 private:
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
