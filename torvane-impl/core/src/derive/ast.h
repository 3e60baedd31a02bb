// The input model: the error type as the generators see it, built from the syntax tree
// (which it points back into) with every helper attribute parsed.
#pragma once

#include <cstdint>  // uint32_t
#include "base/vector.h"

#include "derive/attr.h"
#include "error/error.h"
#include "syntax/tree.h"

namespace torvane::derive {

class ParamsInScope;

// How generated code names a field: its identifier, or its position with a span.
struct Member {
  bool named = false;
  token::Token ident;  // named: a copy of the field's identifier
  uint32_t index = 0;  // positional
  token::SpanId span = token::kCallSite;

  bool operator==(const Member& other) const;
};

// The span generated code gives tokens that act on one field: a named member's
// identifier span, or the span stored with a positional index.
inline token::SpanId MemberSpan(const Member& member) {
  return member.named ? member.ident.span : member.span;
}

struct Field {
  const syntax::Field* node = nullptr;
  Attrs attrs;
  Member member;
  syntax::TypeId ty = syntax::kNone;
  bool mentions_type_param = false;
  // The type holds the item itself with its own arguments (`Box<Self>`, `Vec<Tree<T>>`):
  // it gets no bound by the trait of the implementation being derived, which would hold
  // only if that implementation applies.
  bool names_item = false;

  // Fill a default-constructed `out` in place (`MultipleFromSyntax` with every field).
  static error::Status FromSyntax(const syntax::Tree& tree, uint32_t position,
                                  const syntax::Field& node, const ParamsInScope& scope,
                                  token::SpanId span, Field& out);
  static error::Status MultipleFromSyntax(const syntax::Tree& tree, const syntax::Fields& fields,
                                          const ParamsInScope& scope, token::SpanId span,
                                          base::Vector<Field>& out);
};

struct Variant {
  const syntax::Variant* node = nullptr;
  Attrs attrs;
  token::Token ident;
  base::Vector<Field> fields;

  // Fills a default-constructed `out` in place.
  static error::Status FromSyntax(const syntax::Tree& tree, const syntax::Variant& node,
                                  const ParamsInScope& scope, token::SpanId fallback_span,
                                  Variant& out);
};

struct Struct {
  const syntax::Tree* tree = nullptr;
  Attrs attrs;
  token::Token ident;
  const syntax::Generics* generics = nullptr;
  base::Vector<Field> fields;

  // Fills a default-constructed `out` in place.
  static error::Status FromSyntax(const syntax::Tree& tree, const syntax::DeriveInput& input,
                                  Struct& out);
};

struct Enum {
  const syntax::Tree* tree = nullptr;
  Attrs attrs;
  token::Token ident;
  const syntax::Generics* generics = nullptr;
  base::Vector<Variant> variants;

  // Fills a default-constructed `out` in place.
  static error::Status FromSyntax(const syntax::Tree& tree, const syntax::DeriveInput& input,
                                  Enum& out);
};

struct Input {
  enum class Kind : uint8_t { Struct, Enum };
  Kind kind = Kind::Struct;
  Struct struct_;
  Enum enum_;

  static error::Result<Input> FromSyntax(const syntax::Tree& tree,
                                         const syntax::DeriveInput& input);
};

}  // namespace torvane::derive
