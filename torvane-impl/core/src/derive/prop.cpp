/*
 * Finds the roles of fields and recognises the types behind them, by plain scans in declaration
 * order. Field queries return a pointer into the caller's vector, or null when nothing matches, so
 * the result lives only as long as that vector stays unchanged. Where a role can be marked or
 * implied, one pass looks for attributes and a second for names or types. Type queries go by
 * spelling: they peel the type and compare the last path segment, so an alias is not seen through.
 * The enum queries at the end apply the field queries to each variant.
 */
#include "derive/prop.h"

namespace torvane::derive {

const Field* FromField(const base::Vector<Field>& fields) {
  for (const Field& f : fields) {
    if (f.attrs.from != nullptr) return &f;
  }
  return nullptr;
}

// Two passes, so that an attribute on a later field beats a name on an earlier one: in `{ source:
// A, #[from] b: B }` the answer is `b`. One merged loop would return the field named `source`.
const Field* SourceField(const base::Vector<Field>& fields) {
  for (const Field& f : fields) {
    if (f.attrs.from != nullptr || f.attrs.source != nullptr) return &f;
  }
  for (const Field& f : fields) {
    if (f.member.named && f.member.ident.IsIdent("source")) return &f;
  }
  return nullptr;
}

// With `transparent` set, `fields` must not be empty, as the first element is taken unchecked.
// Validation establishes a count of one before it calls this.
const Field* ProvideSourceField(const base::Vector<Field>& fields, bool transparent) {
  return transparent ? &fields[0] : SourceField(fields);
}

// The attribute again comes first. The second pass accepts a bare `Backtrace` only, so an
// `Option<Backtrace>` field is found through its attribute or not at all.
const Field* BacktraceField(const syntax::Tree& tree, const base::Vector<Field>& fields) {
  for (const Field& f : fields) {
    if (f.attrs.backtrace != nullptr) return &f;
  }
  for (const Field& f : fields) {
    if (IsBacktrace(tree, f)) return &f;
  }
  return nullptr;
}

// Null has two meanings here: there is no backtrace field, or `#[from]` sits on that same field.
const Field* DistinctBacktraceField(const syntax::Tree& tree, const base::Vector<Field>& fields) {
  const Field* backtrace = BacktraceField(tree, fields);
  const Field* from = FromField(fields);
  if (backtrace != nullptr && from != nullptr && from->member == backtrace->member) {
    return nullptr;
  }
  return backtrace;
}

const Field* LocationField(const syntax::Tree& tree, const base::Vector<Field>& fields) {
  for (const Field& f : fields) {
    if (IsLocation(tree, f)) return &f;
  }
  return nullptr;
}

// A field that has another role keeps it, whatever its type. The type test is the loose one, so a
// misdeclared `&Location` still counts and can be reported by validation.
bool IsLocation(const syntax::Tree& tree, const Field& field) {
  const Attrs& a = field.attrs;
  bool other_role = a.from != nullptr || a.source != nullptr || a.backtrace != nullptr;
  return !other_role && TypeNamesLocation(tree, field.ty);
}

syntax::TypeId SingleTypeArgument(const syntax::Tree& tree, syntax::TypeId id,
                                  base::StringView name) {
  // For `Option`, both `Option<T>` and `std::option::Option<T>` give `T`, while `Option<'a>` and
  // `Option<A, B>` give kNone. The test for an empty path must precede `count - 1`.
  const syntax::Type& ty = tree.peeled(id);
  if (ty.kind != syntax::TypeKind::Path || ty.count == 0) return syntax::kNone;
  const syntax::Segment& last = tree.segment(ty, ty.count - 1);
  if (!tree.tokens[last.ident].IsIdent(name)) return syntax::kNone;
  if (last.args != syntax::Segment::Args::Angle || last.arg_count != 1) return syntax::kNone;
  const syntax::GenericArg& arg = tree.arg(last, 0);
  return arg.kind == syntax::GenericArg::Kind::Type ? arg.type : syntax::kNone;
}

syntax::TypeId TypeParameterOfOption(const syntax::Tree& tree, syntax::TypeId id) {
  return SingleTypeArgument(tree, id, "Option");
}

bool TypeIsOption(const syntax::Tree& tree, syntax::TypeId ty) {
  return TypeParameterOfOption(tree, ty) != syntax::kNone;
}

token::TokenStream TypeTokens(const syntax::Tree& tree, syntax::TypeId ty) {
  token::Range r = tree.type(ty).tokens;
  return token::TokenStream(tree.tokens.begin() + r.begin, tree.tokens.begin() + r.end);
}

// Removes one layer only: `Option<Option<E>>` gives `Option<E>`.
syntax::TypeId UnoptionalTypeId(const syntax::Tree& tree, syntax::TypeId ty) {
  syntax::TypeId inner = TypeParameterOfOption(tree, ty);
  return inner != syntax::kNone ? inner : ty;
}

token::TokenStream UnoptionalType(const syntax::Tree& tree, syntax::TypeId ty) {
  return TypeTokens(tree, UnoptionalTypeId(tree, ty));
}

namespace {

// The last segment of a path type, or null for any other type.
const syntax::Segment* LastSegment(const syntax::Tree& tree, const syntax::Type& ty) {
  if (ty.kind != syntax::TypeKind::Path || ty.count == 0) return nullptr;
  return &tree.segment(ty, ty.count - 1);
}

const syntax::Segment* LocationSegment(const syntax::Tree& tree, const syntax::Type& ty) {
  const syntax::Segment* last = LastSegment(tree, ty);
  return last != nullptr && tree.tokens[last->ident].IsIdent("Location") ? last : nullptr;
}

// The type behind a reference, or the type itself.
const syntax::Type& Referent(const syntax::Tree& tree, const syntax::Type& ty) {
  // Looks through a single reference, so the referent of `&&Location` is still a reference and
  // names no segment.
  if (ty.kind != syntax::TypeKind::Reference || ty.elem == syntax::kNone) return ty;
  return tree.peeled(ty.elem);
}

}  // namespace

bool LifetimeIsStatic(const syntax::Tree& tree, uint32_t quote) {
  // kNone is ruled out first because it is not a token index.
  return quote != syntax::kNone && tree.tokens[quote + 1].IsIdent("static");
}

bool TypeNamesLocation(const syntax::Tree& tree, syntax::TypeId id) {
  return LocationSegment(tree, Referent(tree, tree.peeled(id))) != nullptr;
}

bool TypeIsLocation(const syntax::Tree& tree, syntax::TypeId id) {
  const syntax::Type& ty = tree.peeled(id);
  // An elided lifetime is kNone and fails here just as `'a` does, so `&Location` is rejected and
  // `&'static Location` goes on.
  bool static_shared =
      ty.kind == syntax::TypeKind::Reference && !ty.is_mut && LifetimeIsStatic(tree, ty.lifetime);
  if (!static_shared) return false;
  const syntax::Segment* location = LocationSegment(tree, Referent(tree, ty));
  if (location == nullptr) return false;
  if (location->args == syntax::Segment::Args::None) return true;
  if (location->args != syntax::Segment::Args::Angle || location->arg_count != 1) return false;
  const syntax::GenericArg& arg = tree.arg(*location, 0);
  return arg.kind == syntax::GenericArg::Kind::Lifetime && LifetimeIsStatic(tree, arg.lifetime);
}

bool TypeIsBacktrace(const syntax::Tree& tree, syntax::TypeId id) {
  const syntax::Type& ty = tree.peeled(id);
  if (ty.kind != syntax::TypeKind::Path || ty.count == 0) return false;
  const syntax::Segment& last = tree.segment(ty, ty.count - 1);
  return last.args == syntax::Segment::Args::None && tree.tokens[last.ident].IsIdent("Backtrace");
}

bool IsBacktrace(const syntax::Tree& tree, const Field& field) {
  return TypeIsBacktrace(tree, field.ty);
}

bool HoldsBacktrace(const syntax::Tree& tree, syntax::TypeId ty) {
  if (TypeIsBacktrace(tree, ty)) return true;
  // One wrapper is allowed: `Arc<Backtrace>` passes, `Arc<Option<Backtrace>>` does not. The loop
  // can return at the first wrapper that fits, since the last segment has only one name.
  for (base::StringView wrapper : {"Option", "Box", "Arc", "Rc"}) {
    syntax::TypeId inner = SingleTypeArgument(tree, ty, wrapper);
    if (inner != syntax::kNone) return TypeIsBacktrace(tree, inner);
  }
  return false;
}

token::SpanId SourceSpan(const syntax::Tree& tree, const Field& field) {
  if (field.attrs.source != nullptr) return tree.tokens[field.attrs.source->path.begin].span;
  if (field.attrs.from != nullptr) return tree.tokens[field.attrs.from->path.begin].span;
  return MemberSpan(field.member);
}

bool HasSource(const Enum& e) {
  for (const Variant& v : e.variants) {
    // A transparent variant counts without a source field, because its only field stands in for
    // the source.
    if (SourceField(v.fields) != nullptr || v.attrs.transparent) return true;
  }
  return false;
}

bool HasDisplay(const Enum& e) {
  if (e.attrs.display || e.attrs.transparent) return true;
  // Starts true, so an enum without variants has a display. One transparent and one unmarked
  // variant give false; a single variant with its own display gives true at once.
  bool all_transparent = true;
  for (const Variant& v : e.variants) {
    if (v.attrs.display) return true;
    if (!v.attrs.transparent) all_transparent = false;
  }
  return all_transparent;
}

bool HasBacktrace(const Enum& e) {
  for (const Variant& v : e.variants) {
    if (BacktraceField(*e.tree, v.fields) != nullptr) return true;
  }
  return false;
}

}  // namespace torvane::derive
