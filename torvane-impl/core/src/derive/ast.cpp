/*
 * Turns a parsed derive input into the Struct or Enum model, reading attributes along the way.
 * Input::FromSyntax picks the kind, and the work then runs down from container to variants to
 * fields, filling objects the caller already holds and stopping at the first error. A
 * ParamsInScope built once per container tells which field types mention its type parameters. The
 * results point back into the syntax tree, which must outlive them.
 */
#include "derive/ast.h"

#include "derive/fmt.h"
#include "derive/generics.h"
#include "error/messages.h"

namespace torvane::derive {

// Spans play no part, so one name at two places compares equal, while a raw identifier differs
// from a plain one.
bool Member::operator==(const Member& other) const {
  if (named != other.named) return false;
  if (named) return ident.text == other.ident.text && ident.IsRaw() == other.ident.IsRaw();
  return index == other.index;
}

error::Status Field::FromSyntax(const syntax::Tree& tree, uint32_t position,
                                const syntax::Field& node, const ParamsInScope& scope,
                                token::SpanId span, Field& field) {
  TORVANE_RETURN_IF_ERROR(attr::Get(tree, node.attrs, field.attrs));
  field.node = &node;
  // A tuple field has no identifier to point at, so it takes its position as its name and the span
  // handed down by the container or variant.
  if (node.ident != syntax::kNone) {
    field.member.named = true;
    field.member.ident = tree.tokens[node.ident];
    field.member.span = field.member.ident.span;
  } else {
    field.member.index = position;
    field.member.span = span;
  }
  field.ty = node.ty;
  field.mentions_type_param = scope.Intersects(node.ty);
  // NamesItem is asked only when a type parameter occurs, so `names_item` implies
  // `mentions_type_param`.
  field.names_item = field.mentions_type_param && scope.NamesItem(node.ty);
  return base::nullopt;
}

error::Status Field::MultipleFromSyntax(const syntax::Tree& tree, const syntax::Fields& fields,
                                        const ParamsInScope& scope, token::SpanId span,
                                        base::Vector<Field>& out) {
  // Sized up front so that each field is filled in place; after an error the later ones stay
  // default-constructed.
  out.resize(fields.count);
  for (uint32_t i = 0; i < fields.count; ++i) {
    TORVANE_RETURN_IF_ERROR(Field::FromSyntax(tree, i, tree.field(fields, i), scope, span, out[i]));
  }
  return base::nullopt;
}

error::Status Variant::FromSyntax(const syntax::Tree& tree, const syntax::Variant& node,
                                  const ParamsInScope& scope, token::SpanId fallback_span,
                                  Variant& variant) {
  TORVANE_RETURN_IF_ERROR(attr::Get(tree, node.attrs, variant.attrs));
  // The variant's own attribute span wins, then the enum's, then the call site.
  token::SpanId span = variant.attrs.span().value_or(fallback_span);
  variant.node = &node;
  variant.ident = tree.tokens[node.ident];
  return Field::MultipleFromSyntax(tree, node.fields, scope, span, variant.fields);
}

error::Status Struct::FromSyntax(const syntax::Tree& tree, const syntax::DeriveInput& input,
                                 Struct& s) {
  TORVANE_RETURN_IF_ERROR(attr::Get(tree, input.attrs, s.attrs));
  ParamsInScope scope(tree, input);
  token::SpanId span = s.attrs.span().value_or(token::kCallSite);
  TORVANE_RETURN_IF_ERROR(Field::MultipleFromSyntax(tree, input.fields, scope, span, s.fields));
  s.tree = &tree;
  // Needs the fields, so it runs after they are read.
  if (s.attrs.display) ExpandShorthand(*s.attrs.display, s.fields);
  s.ident = tree.tokens[input.ident];
  s.generics = &input.generics;
  return base::nullopt;
}

error::Status Enum::FromSyntax(const syntax::Tree& tree, const syntax::DeriveInput& input,
                               Enum& e) {
  TORVANE_RETURN_IF_ERROR(attr::Get(tree, input.attrs, e.attrs));
  ParamsInScope scope(tree, input);
  token::SpanId span = e.attrs.span().value_or(token::kCallSite);
  e.tree = &tree;
  e.variants.resize(input.variant_count);
  for (uint32_t i = 0; i < input.variant_count; ++i) {
    // The variants of an input lie side by side in the tree: with `first_variant` 5 and a count of
    // 3, this reads entries 5 to 7.
    const syntax::Variant& node = tree.variants[input.first_variant + i];
    Variant& variant = e.variants[i];
    TORVANE_RETURN_IF_ERROR(Variant::FromSyntax(tree, node, scope, span, variant));
    // Inherited before the expansion below, so that the enum's display is expanded against the
    // fields of this variant.
    if (!variant.attrs.display) variant.attrs.display = e.attrs.display;
    if (variant.attrs.display) {
      ExpandShorthand(*variant.attrs.display, variant.fields);
    } else if (!variant.attrs.transparent) {
      // The enum's transparent applies only when neither the variant nor the enum has a display
      // and the variant has no transparent of its own.
      variant.attrs.transparent = e.attrs.transparent;
    }
  }
  e.ident = tree.tokens[input.ident];
  e.generics = &input.generics;
  return base::nullopt;
}

error::Result<Input> Input::FromSyntax(const syntax::Tree& tree, const syntax::DeriveInput& input) {
  Input out;
  switch (input.data) {
    case syntax::DeriveInput::Data::Struct:
      out.kind = Kind::Struct;
      TORVANE_RETURN_IF_ERROR(Struct::FromSyntax(tree, input, out.struct_));
      return out;
    case syntax::DeriveInput::Data::Enum:
      out.kind = Kind::Enum;
      TORVANE_RETURN_IF_ERROR(Enum::FromSyntax(tree, input, out.enum_));
      return out;
    // Leaves the switch for the error below, which covers the tokens of the whole input.
    case syntax::DeriveInput::Data::Union: break;
  }
  return error::Error(error::msg::UnionUnsupported, tree.tokens, input.tokens);
}

}  // namespace torvane::derive
