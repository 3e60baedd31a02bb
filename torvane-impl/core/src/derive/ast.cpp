#include "derive/ast.h"

#include "derive/fmt.h"
#include "derive/generics.h"
#include "error/messages.h"

namespace torvane::derive {

bool Member::operator==(const Member& other) const {
  if (named != other.named) return false;
  if (named) return ident.text == other.ident.text && ident.IsRaw() == other.ident.IsRaw();
  return index == other.index;
}

error::Result<Field> Field::from_syntax(const syntax::Tree& tree, uint32_t position,
                                        const syntax::Field& node, const ParamsInScope& scope,
                                        token::SpanId span) {
  TORVANE_ASSIGN_OR_RETURN(attrs, attr::get(tree, node.attrs));
  Field field;
  field.node = &node;
  field.attrs = base::Move(attrs);
  if (node.ident != syntax::kNone) {
    field.member.named = true;
    field.member.ident = tree.tokens[node.ident];
    field.member.span = field.member.ident.span;
  } else {
    field.member.index = position;
    field.member.span = span;
  }
  field.ty = node.ty;
  field.mentions_type_param = scope.intersects(node.ty);
  return field;
}

error::Result<base::Vector<Field>> Field::multiple_from_syntax(const syntax::Tree& tree,
                                                              const syntax::Fields& fields,
                                                              const ParamsInScope& scope,
                                                              token::SpanId span) {
  base::Vector<Field> out;
  out.reserve(fields.count);
  for (uint32_t i = 0; i < fields.count; ++i) {
    TORVANE_ASSIGN_OR_RETURN(field, Field::from_syntax(tree, i, tree.field(fields, i), scope, span));
    out.push_back(base::Move(field));
  }
  return out;
}

error::Result<Variant> Variant::from_syntax(const syntax::Tree& tree,
                                            const syntax::Variant& node,
                                            const ParamsInScope& scope,
                                            token::SpanId fallback_span) {
  TORVANE_ASSIGN_OR_RETURN(attrs, attr::get(tree, node.attrs));
  token::SpanId span = attrs.span().value_or(fallback_span);
  Variant variant;
  variant.node = &node;
  variant.attrs = base::Move(attrs);
  variant.ident = tree.tokens[node.ident];
  TORVANE_ASSIGN_OR_RETURN(fields, Field::multiple_from_syntax(tree, node.fields, scope, span));
  variant.fields = base::Move(fields);
  return variant;
}

error::Result<Struct> Struct::from_syntax(const syntax::Tree& tree,
                                          const syntax::DeriveInput& input) {
  TORVANE_ASSIGN_OR_RETURN(attrs, attr::get(tree, input.attrs));
  ParamsInScope scope(tree, input.generics);
  token::SpanId span = attrs.span().value_or(token::kCallSite);
  TORVANE_ASSIGN_OR_RETURN(fields, Field::multiple_from_syntax(tree, input.fields, scope, span));
  Struct s;
  s.tree = &tree;
  s.attrs = base::Move(attrs);
  s.fields = base::Move(fields);
  if (s.attrs.display) expand_shorthand(*s.attrs.display, s.fields);
  s.ident = tree.tokens[input.ident];
  s.generics = &input.generics;
  return s;
}

error::Result<Enum> Enum::from_syntax(const syntax::Tree& tree,
                                      const syntax::DeriveInput& input) {
  TORVANE_ASSIGN_OR_RETURN(attrs, attr::get(tree, input.attrs));
  ParamsInScope scope(tree, input.generics);
  token::SpanId span = attrs.span().value_or(token::kCallSite);
  Enum e;
  e.tree = &tree;
  e.attrs = base::Move(attrs);
  e.variants.reserve(input.variant_count);
  for (uint32_t i = 0; i < input.variant_count; ++i) {
    const syntax::Variant& node = tree.variants[input.first_variant + i];
    TORVANE_ASSIGN_OR_RETURN(variant, Variant::from_syntax(tree, node, scope, span));
    if (!variant.attrs.display) variant.attrs.display = e.attrs.display;
    if (variant.attrs.display) {
      expand_shorthand(*variant.attrs.display, variant.fields);
    } else if (!variant.attrs.transparent) {
      variant.attrs.transparent = e.attrs.transparent;
    }
    e.variants.push_back(base::Move(variant));
  }
  e.ident = tree.tokens[input.ident];
  e.generics = &input.generics;
  return e;
}

error::Result<Input> Input::from_syntax(const syntax::Tree& tree,
                                        const syntax::DeriveInput& input) {
  Input out;
  switch (input.data) {
    case syntax::DeriveInput::Data::Struct: {
      TORVANE_ASSIGN_OR_RETURN(s, Struct::from_syntax(tree, input));
      out.kind = Kind::Struct;
      out.struct_ = base::Move(s);
      return out;
    }
    case syntax::DeriveInput::Data::Enum: {
      TORVANE_ASSIGN_OR_RETURN(e, Enum::from_syntax(tree, input));
      out.kind = Kind::Enum;
      out.enum_ = base::Move(e);
      return out;
    }
    case syntax::DeriveInput::Data::Union:
      break;
  }
  return error::Error(error::msg::UnionUnsupported, tree.tokens, input.tokens);
}

}  // namespace torvane::derive
