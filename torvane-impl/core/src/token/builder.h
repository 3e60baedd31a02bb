// Assembles output token sequences piece by piece. Every token the builder creates
// carries the builder's current span; copied tokens keep their own.
#pragma once

#include "base/string_view.h"
#include "base/vector.h"

#include "token/token.h"

namespace torvane::token {

class Builder {
 public:
  explicit Builder(SpanId span = kCallSite) : span_(span) {}

  // The span given to created tokens from now on.
  Builder& Span(SpanId span) {
    span_ = span;
    return *this;
  }
  SpanId span() const { return span_; }

  // A space-separated list of words and punctuation written as Rust source, such as
  // "::core::fmt::Display" or "impl std::error::Error for". Identifiers, lifetimes
  // ('a becomes a joint ' and an identifier) and operator characters only; text must be
  // static. Operator characters written together become joint punctuation.
  Builder& Code(base::StringView code);
  Builder& Ident(base::StringView name, bool raw = false);
  // A name the generated code binds itself (`self`, a pattern binding): located at the
  // builder's span but resolved at the call site, where the binding is.
  Builder& LocalName(base::StringView name);
  // A punctuation sequence, joint inside (as "::" or "->"), alone at the end.
  Builder& Punct(base::StringView ops);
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
  base::Vector<uint32_t> open_;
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
