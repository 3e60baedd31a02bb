#include "derive/prop.h"

namespace torvane::derive {

const Field* from_field(const base::Vector<Field>& fields) {
  for (const Field& f : fields) {
    if (f.attrs.from != nullptr) return &f;
  }
  return nullptr;
}

const Field* source_field(const base::Vector<Field>& fields) {
  for (const Field& f : fields) {
    if (f.attrs.from != nullptr || f.attrs.source != nullptr) return &f;
  }
  for (const Field& f : fields) {
    if (f.member.named && f.member.ident.IsIdent("source")) return &f;
  }
  return nullptr;
}

const Field* provide_source_field(const base::Vector<Field>& fields, bool transparent) {
  return transparent ? &fields[0] : source_field(fields);
}

const Field* backtrace_field(const syntax::Tree& tree, const base::Vector<Field>& fields) {
  for (const Field& f : fields) {
    if (f.attrs.backtrace != nullptr) return &f;
  }
  for (const Field& f : fields) {
    if (is_backtrace(tree, f)) return &f;
  }
  return nullptr;
}

const Field* distinct_backtrace_field(const syntax::Tree& tree,
                                      const base::Vector<Field>& fields) {
  const Field* backtrace = backtrace_field(tree, fields);
  const Field* from = from_field(fields);
  if (backtrace != nullptr && from != nullptr && from->member == backtrace->member) {
    return nullptr;
  }
  return backtrace;
}

const Field* location_field(const syntax::Tree& tree, const base::Vector<Field>& fields) {
  for (const Field& f : fields) {
    if (is_location(tree, f)) return &f;
  }
  return nullptr;
}

bool is_location(const syntax::Tree& tree, const Field& field) {
  const Attrs& a = field.attrs;
  bool other_role = a.from != nullptr || a.source != nullptr || a.backtrace != nullptr;
  return !other_role && type_names_location(tree, field.ty);
}

syntax::TypeId single_type_argument(const syntax::Tree& tree, syntax::TypeId id,
                                    base::StringView name) {
  const syntax::Type& ty = tree.peeled(id);
  if (ty.kind != syntax::TypeKind::Path || ty.count == 0) return syntax::kNone;
  const syntax::Segment& last = tree.segment(ty, ty.count - 1);
  if (!tree.tokens[last.ident].IsIdent(name)) return syntax::kNone;
  if (last.args != syntax::Segment::Args::Angle || last.arg_count != 1) return syntax::kNone;
  const syntax::GenericArg& arg = tree.arg(last, 0);
  return arg.kind == syntax::GenericArg::Kind::Type ? arg.type : syntax::kNone;
}

syntax::TypeId type_parameter_of_option(const syntax::Tree& tree, syntax::TypeId id) {
  return single_type_argument(tree, id, "Option");
}

bool type_is_option(const syntax::Tree& tree, syntax::TypeId ty) {
  return type_parameter_of_option(tree, ty) != syntax::kNone;
}

token::TokenStream type_tokens(const syntax::Tree& tree, syntax::TypeId ty) {
  token::Range r = tree.type(ty).tokens;
  return token::TokenStream(tree.tokens.begin() + r.begin, tree.tokens.begin() + r.end);
}

syntax::TypeId unoptional_type_id(const syntax::Tree& tree, syntax::TypeId ty) {
  syntax::TypeId inner = type_parameter_of_option(tree, ty);
  return inner != syntax::kNone ? inner : ty;
}

token::TokenStream unoptional_type(const syntax::Tree& tree, syntax::TypeId ty) {
  return type_tokens(tree, unoptional_type_id(tree, ty));
}

namespace {

// The last segment of a path type, or null for any other type.
const syntax::Segment* last_segment(const syntax::Tree& tree, const syntax::Type& ty) {
  if (ty.kind != syntax::TypeKind::Path || ty.count == 0) return nullptr;
  return &tree.segment(ty, ty.count - 1);
}

const syntax::Segment* location_segment(const syntax::Tree& tree, const syntax::Type& ty) {
  const syntax::Segment* last = last_segment(tree, ty);
  return last != nullptr && tree.tokens[last->ident].IsIdent("Location") ? last : nullptr;
}

// The type behind a reference, or the type itself.
const syntax::Type& referent(const syntax::Tree& tree, const syntax::Type& ty) {
  if (ty.kind != syntax::TypeKind::Reference || ty.elem == syntax::kNone) return ty;
  return tree.peeled(ty.elem);
}

}  // namespace

bool lifetime_is_static(const syntax::Tree& tree, uint32_t quote) {
  return quote != syntax::kNone && tree.tokens[quote + 1].IsIdent("static");
}

bool type_names_location(const syntax::Tree& tree, syntax::TypeId id) {
  return location_segment(tree, referent(tree, tree.peeled(id))) != nullptr;
}

bool type_is_location(const syntax::Tree& tree, syntax::TypeId id) {
  const syntax::Type& ty = tree.peeled(id);
  bool static_shared = ty.kind == syntax::TypeKind::Reference && !ty.is_mut &&
                       lifetime_is_static(tree, ty.lifetime);
  if (!static_shared) return false;
  const syntax::Segment* location = location_segment(tree, referent(tree, ty));
  if (location == nullptr) return false;
  if (location->args == syntax::Segment::Args::None) return true;
  if (location->args != syntax::Segment::Args::Angle || location->arg_count != 1) return false;
  const syntax::GenericArg& arg = tree.arg(*location, 0);
  return arg.kind == syntax::GenericArg::Kind::Lifetime && lifetime_is_static(tree, arg.lifetime);
}

bool type_is_backtrace(const syntax::Tree& tree, syntax::TypeId id) {
  const syntax::Type& ty = tree.peeled(id);
  if (ty.kind != syntax::TypeKind::Path || ty.count == 0) return false;
  const syntax::Segment& last = tree.segment(ty, ty.count - 1);
  return last.args == syntax::Segment::Args::None && tree.tokens[last.ident].IsIdent("Backtrace");
}

bool is_backtrace(const syntax::Tree& tree, const Field& field) {
  return type_is_backtrace(tree, field.ty);
}

bool holds_backtrace(const syntax::Tree& tree, syntax::TypeId ty) {
  if (type_is_backtrace(tree, ty)) return true;
  for (base::StringView wrapper : {"Option", "Box", "Arc", "Rc"}) {
    syntax::TypeId inner = single_type_argument(tree, ty, wrapper);
    if (inner != syntax::kNone) return type_is_backtrace(tree, inner);
  }
  return false;
}

token::SpanId source_span(const syntax::Tree& tree, const Field& field) {
  if (field.attrs.source != nullptr) return tree.tokens[field.attrs.source->path.begin].span;
  if (field.attrs.from != nullptr) return tree.tokens[field.attrs.from->path.begin].span;
  return member_span(field.member);
}

bool has_source(const Enum& e) {
  for (const Variant& v : e.variants) {
    if (source_field(v.fields) != nullptr || v.attrs.transparent) return true;
  }
  return false;
}

bool has_display(const Enum& e) {
  if (e.attrs.display || e.attrs.transparent) return true;
  bool all_transparent = true;
  for (const Variant& v : e.variants) {
    if (v.attrs.display) return true;
    if (!v.attrs.transparent) all_transparent = false;
  }
  return all_transparent;
}

bool has_backtrace(const Enum& e) {
  for (const Variant& v : e.variants) {
    if (backtrace_field(*e.tree, v.fields) != nullptr) return true;
  }
  return false;
}

}  // namespace torvane::derive
