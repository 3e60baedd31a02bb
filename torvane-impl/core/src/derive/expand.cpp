/*
 * Turns one parsed derive input into the tokens the compiler receives. On the normal path the
 * syntax tree becomes a model, the model is validated, and the struct or enum generator consumes
 * it. When a step after parsing fails, the answer is the error tokens followed by stub
 * implementations written from the syntax tree alone, because a model may not exist by then. A
 * parse failure yields just the error, as there is no item to write stubs for.
 */
#include "derive/expand.h"

#include "base/check.h"
#include "derive/ast.h"
#include "derive/emit.h"
#include "derive/emit_display.h"
#include "derive/generics.h"
#include "derive/impl.h"
#include "derive/prop.h"
#include "derive/valid.h"
#include "syntax/parse.h"
#include "token/builder.h"
#include "token/sequence.h"

namespace torvane::derive {

namespace {

using token::Builder;
using token::TokenStream;

error::Result<TokenStream> TryExpand(const syntax::Tree& tree, const syntax::DeriveInput& input) {
  TORVANE_ASSIGN_OR_RETURN(model, Input::FromSyntax(tree, input));
  // Must stay between building and generating: the generators take the model by move and return
  // plain tokens, not a result, so a rejection has to happen here.
  TORVANE_RETURN_IF_ERROR(Validate(model));
  TokenStream out = model.kind == Input::Kind::Struct ? ImplStruct(base::Move(model.struct_))
                                                      : ImplEnum(base::Move(model.enum_));
  ResolveNamesAtCallSite(tree, out);
  return out;
}

// The type the first field marked with a bare `#[from]` converts from, or kNone.
syntax::TypeId ConvertedType(const syntax::Tree& tree, const syntax::Fields& fields) {
  for (uint32_t i = 0; i < fields.count; ++i) {
    const syntax::Field& field = tree.field(fields, i);
    for (uint32_t a = 0; a < field.attrs.count; ++a) {
      const syntax::Attribute& attr = tree.attr(field.attrs, a);
      // Works on raw attributes, since the model may be what failed to build. An attribute with
      // arguments has another style and is passed over.
      if (attr.path_is_ident && attr.style == syntax::Attribute::Style::Path &&
          tree.tokens[attr.path.begin].IsIdent("from")) {
        // Strips the option as the real conversion does, so a field of type `Option<T>` gives
        // `From<T>`.
        return UnoptionalTypeId(tree, field.ty);
      }
    }
  }
  return syntax::kNone;
}

// A placeholder `From` for each type a `#[from]` field converts from, once per type, so
// that `?` and `.into()` on the rejected type report nothing further. The bodies are
// never reached: a crate with the error does not build.
void PlaceholderFromImpls(const syntax::Tree& tree, const syntax::DeriveInput& input,
                          const SplitGenerics& g, Builder& b) {
  // Shared by all variants: two of them converting from the same written type would otherwise give
  // two conflicting implementations, which is one more compile error.
  token::SequenceIndex converted;
  auto emit = [&](const syntax::Fields& fields) {
    syntax::TypeId ty = ConvertedType(tree, fields);
    if (ty == syntax::kNone) return;
    token::Range written = tree.type(ty).tokens;
    bool first = false;
    converted.Insert(token::SequenceOf(tree.tokens, written), &first);
    if (!first) return;
    ImplAttributes(b);
    b.Ident("impl").Append(g.impl_generics).Code("::core::convert::From<");
    b.Append(tree.tokens, written).Code("> for").Append(tree.tokens[input.ident]);
    b.Append(g.type_generics).Append(g.where_clause);
    b.Code("{ fn from(_:").Append(tree.tokens, written);
    b.Code(") -> Self { ::core::unreachable!() } }");
  };
  if (input.data == syntax::DeriveInput::Data::Struct) emit(input.fields);
  if (input.data != syntax::DeriveInput::Data::Enum) return;
  for (uint32_t i = 0; i < input.variant_count; ++i) {
    emit(tree.variants[input.first_variant + i].fields);
  }
}

// The placeholder error, `Display` and `From` implementations after the
// errors, so that code using the type as an error reports nothing further.
TokenStream FallbackAnswer(const syntax::Tree& tree, const syntax::DeriveInput& input,
                           const error::Error& error) {
  Builder b;
  b.Append(error.ToTokens());
  // Marks where the error tokens end and the placeholders begin, for the name resolution at the
  // end.
  size_t errors = b.stream().size();
  SplitGenerics g = SplitForImpl(tree, input.generics);
  const token::Token& ident = tree.tokens[input.ident];

  ImplAttributes(b);
  b.Ident("impl").Append(g.impl_generics).Code(TORVANE_ERROR_TRAIT " for");
  b.Append(ident).Append(g.type_generics).Ident("where");
  const syntax::WhereClause& w = input.generics.where_clause;
  if (w.predicate_count > 0) {
    b.Append(tree.tokens, w.predicates);
    // Another predicate follows, so `where T: Clone` needs a comma added, while `where T: Clone,`
    // already has it.
    if (!w.trailing_comma) b.Punct(',');
  }
  // The error trait requires `Debug`, which the item may lack, so it is stated as a bound. The
  // unused lifetime makes the bound higher-ranked, which keeps rustc from rejecting it outright on
  // an item without generics.
  b.Code("for<'workaround>").Append(ident).Append(g.type_generics);
  b.Code(": ::core::fmt::Debug, {}");

  ImplAttributes(b);
  b.Ident("impl").Append(g.impl_generics).Code("::core::fmt::Display for");
  b.Append(ident).Append(g.type_generics).Append(g.where_clause);
  b.Open(token::Delim::Brace);
  FmtSignature(b);
  b.Code("{ ::core::unreachable!() } }");
  PlaceholderFromImpls(tree, input, g, b);
  TokenStream out = b.Take();
  ResolveNamesAtCallSite(tree, out, errors);
  return out;
}

}  // namespace

error::Result<TokenStream> TryDeriveError(const TokenStream& input) {
  syntax::Tree tree(input);
  TORVANE_ASSIGN_OR_RETURN(parsed, syntax::ParseDeriveInput(tree));
  return TryExpand(tree, parsed);
}

// The tree is declared before the parse result in the class, so it is constructed first; parsing
// needs it ready.
Derivation::Derivation(const TokenStream& input)
    : tree_(input), input_(syntax::ParseDeriveInput(tree_)) {}

TokenStream Derivation::Expand() {
  if (!input_.ok()) return input_.error().ToTokens();
  auto expanded = TryExpand(tree_, input_.value());
  if (expanded.ok()) return base::Move(expanded.value());
  return FallbackAnswer(tree_, input_.value(), expanded.error());
}

// Call only after `parsed()` returns true: the placeholders need the item's name and generics.
TokenStream Derivation::Fallback(const error::Error& error) {
  TORVANE_CHECK(input_.ok());
  return FallbackAnswer(tree_, input_.value(), error);
}

TokenStream DeriveError(const TokenStream& input) { return Derivation(input).Expand(); }

}  // namespace torvane::derive
