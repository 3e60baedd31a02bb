/*
 * Checks the parsed model against the rules of use and stops at the first violation, with an error
 * placed on the offending attribute, type, field or variant. A struct passes through its own
 * attributes, the shape that `transparent` demands, and then its fields. An enum sends each
 * variant along the same path, then compares the `From` source types across variants. The order of
 * the checks decides which message a user sees, and some later checks rely on earlier ones having
 * passed.
 */
#include "derive/valid.h"

#include "derive/prop.h"
#include "error/messages.h"
#include "token/sequence.h"

namespace torvane::derive {

namespace {

using attr::AtAttribute;
using error::Error;
using error::Status;
using syntax::Tree;

// Runs on structs, enums and variants alike. The three field roles are errors at that level, and
// `display` and `transparent` exclude each other.
Status CheckNonFieldAttrs(const Tree& tree, const Attrs& attrs) {
  if (attrs.from) return AtAttribute(error::msg::MisplacedFrom, tree, attrs.from);
  if (attrs.source) return AtAttribute(error::msg::MisplacedSource, tree, attrs.source);
  if (attrs.backtrace) return AtAttribute(error::msg::MisplacedBacktrace, tree, attrs.backtrace);
  if (attrs.display && attrs.transparent) {
    return AtAttribute(error::msg::TransparentWithDisplay, tree, attrs.display->attribute);
  }
  return base::nullopt;
}

bool SameMember(const Field& a, const Field& b) { return a.member == b.member; }

// The largest field count a `From` conversion allows, given the backtrace state and
// whether it fills a location field.
size_t MaxFromFields(const Field* from, const Field* backtrace, bool has_backtrace,
                     bool has_location) {
  // A lone `#[from]` field gives 1, a bare `Backtrace` beside it makes 2, and a location field
  // makes 3.
  size_t location = has_location ? 1 : 0;
  // An explicit `#[backtrace]` settles the count: on the from field itself it allows no separate
  // backtrace field, even if another field has that type. The pointers can be compared because
  // both point into the same vector.
  if (backtrace != nullptr) return (backtrace == from ? 1 : 2) + location;
  return (has_backtrace ? 2 : 1) + location;
}

// The location field of a conversion is the one `Location::caller()` fills: of its type,
// and the only one.
Status CheckLocation(const Tree& tree, const base::Vector<Field>& fields, const Field& location) {
  // `LocationField` also matches near misses such as `&Location`, so they get this message and not
  // the one about extra fields.
  if (!TypeIsLocation(tree, location.ty)) {
    return Error(error::msg::LocationNotStatic, tree.tokens, tree.type(location.ty).tokens);
  }
  // `location` must be an element of `fields`, as its index comes from pointer subtraction.
  // Earlier fields need no look, since the first match was passed in.
  for (size_t i = static_cast<size_t>(&location - fields.data()) + 1; i < fields.size(); ++i) {
    if (IsLocation(tree, fields[i])) {
      return Error(error::msg::DuplicateLocation, tree.tokens, fields[i].node->tokens);
    }
  }
  return base::nullopt;
}

// One pass records who holds each role and rejects duplicates; the rules that relate roles to each
// other follow once all fields are known.
Status CheckFieldAttrs(const Tree& tree, const base::Vector<Field>& fields) {
  const Field* from = nullptr;
  const Field* source = nullptr;
  const Field* backtrace = nullptr;
  bool has_backtrace = false;
  for (const Field& f : fields) {
    if (f.attrs.from) {
      if (from) return AtAttribute(error::msg::DuplicateFrom, tree, f.attrs.from);
      from = &f;
    }
    if (f.attrs.source) {
      if (source) return AtAttribute(error::msg::DuplicateSource, tree, f.attrs.source);
      source = &f;
    }
    if (f.attrs.backtrace) {
      if (backtrace) return AtAttribute(error::msg::DuplicateBacktrace, tree, f.attrs.backtrace);
      backtrace = &f;
      has_backtrace = true;
    }
    if (f.attrs.transparent) {
      return AtAttribute(error::msg::TransparentOnField, tree, f.attrs.transparent->attribute);
    }
    // A backtrace recognised by type sets only the flag, so it raises the field limit without
    // counting as an attribute that could be duplicated.
    if (IsBacktrace(tree, f)) has_backtrace = true;
  }
  // `#[from]` already makes its field the source, so `#[source]` may accompany it only on the same
  // field.
  if (from && source && !SameMember(*from, *source)) {
    return AtAttribute(error::msg::FromNotSource, tree, from->attrs.from);
  }
  // Location fields matter only to a conversion; without `#[from]` such a field is ordinary data.
  // This check precedes the count, which relies on there being at most one.
  const Field* location = from ? LocationField(tree, fields) : nullptr;
  if (location) TORVANE_RETURN_IF_ERROR(CheckLocation(tree, fields, *location));
  bool has_location = location != nullptr;
  // For `{ #[from] e: E, n: u32 }` the limit is 1 and the size 2, so the conversion is refused: it
  // would have no value for `n`.
  if (from && fields.size() > MaxFromFields(from, backtrace, has_backtrace, has_location)) {
    return AtAttribute(error::msg::FromExtraFields, tree, from->attrs.from);
  }
  const Field* checked = source ? source : from;
  if (checked && ContainsNonStaticLifetime(tree, checked->ty)) {
    return Error(error::msg::NonStaticSource, tree.tokens, tree.type(checked->ty).tokens);
  }
  return base::nullopt;
}

// A `#[backtrace]` field is the source, whose own backtrace `provide` forwards, or holds
// a backtrace: `provide` would offer anything else as one, which fails to compile only
// where `provide` exists (nightly).
Status CheckBacktraceAttr(const Tree& tree, const base::Vector<Field>& fields, bool transparent) {
  // If `transparent` is set, the caller must already have checked that there is exactly one field.
  // The source field is exempt from the type test below, and is recognised by its address.
  const Field* source = ProvideSourceField(fields, transparent);
  for (const Field& f : fields) {
    if (f.attrs.backtrace && &f != source && !HoldsBacktrace(tree, f.ty)) {
      return Error(error::msg::BacktraceFieldType, tree.tokens, tree.type(f.ty).tokens);
    }
  }
  return base::nullopt;
}

Status ValidateFields(const Tree& tree, const base::Vector<Field>& fields, bool transparent) {
  TORVANE_RETURN_IF_ERROR(CheckFieldAttrs(tree, fields));
  for (const Field& f : fields) {
    if (f.attrs.display) {
      return AtAttribute(error::msg::MisplacedDisplay, tree, f.attrs.display->attribute);
    }
  }
  return CheckBacktraceAttr(tree, fields, transparent);
}

// Narrower than `SourceField`: only the attribute counts, so a transparent item may have a field
// named `source` or marked `#[from]`.
const Field* FirstWithSource(const base::Vector<Field>& fields) {
  for (const Field& f : fields) {
    if (f.attrs.source) return &f;
  }
  return nullptr;
}

Status ValidateStruct(const Struct& s) {
  const Tree& tree = *s.tree;
  TORVANE_RETURN_IF_ERROR(CheckNonFieldAttrs(tree, s.attrs));
  if (s.attrs.transparent) {
    // Must stay ahead of `ValidateFields`, which leads to an unchecked read of the first field of
    // a transparent item.
    if (s.fields.size() != 1) {
      return AtAttribute(error::msg::TransparentFieldCount, tree, s.attrs.transparent->attribute);
    }
    if (const Field* f = FirstWithSource(s.fields)) {
      return AtAttribute(error::msg::TransparentStructSource, tree, f->attrs.source);
    }
  }
  return ValidateFields(tree, s.fields, s.attrs.transparent.has_value());
}

// The struct rules again, except that a wrong field count is reported over the whole variant, not
// its attribute.
Status ValidateVariant(const Tree& tree, const Variant& v) {
  TORVANE_RETURN_IF_ERROR(CheckNonFieldAttrs(tree, v.attrs));
  if (v.attrs.transparent) {
    if (v.fields.size() != 1) {
      return Error(error::msg::TransparentFieldCount, tree.tokens, v.node->tokens);
    }
    if (const Field* f = FirstWithSource(v.fields)) {
      return AtAttribute(error::msg::TransparentVariantSource, tree, f->attrs.source);
    }
  }
  return ValidateFields(tree, v.fields, v.attrs.transparent.has_value());
}

Status ValidateEnum(const Enum& e) {
  const Tree& tree = *e.tree;
  TORVANE_RETURN_IF_ERROR(CheckNonFieldAttrs(tree, e.attrs));
  // Decided once for the whole enum: as soon as one variant has a display, each variant needs its
  // own or must be transparent.
  bool display = HasDisplay(e);
  for (const Variant& v : e.variants) {
    TORVANE_RETURN_IF_ERROR(ValidateVariant(tree, v));
    if (display && !v.attrs.display && !v.attrs.transparent) {
      return Error(error::msg::MissingDisplay, tree.tokens, v.node->tokens);
    }
  }
  // Compared is the type each `From` converts from: `E` and `Option<E>` both give `E`.
  token::SequenceIndex from_types;
  for (const Variant& v : e.variants) {
    const Field* from = FromField(v.fields);
    if (from == nullptr) continue;
    bool first = false;
    // Types are compared as written, by their tokens. `#[from] E` followed by `#[from] Option<E>`
    // is reported at the second field, while `io::Error` and `std::io::Error` count as different.
    token::Range converted = tree.type(UnoptionalTypeId(tree, from->ty)).tokens;
    from_types.Insert(token::SequenceOf(tree.tokens, converted), &first);
    if (!first) return Error(error::msg::DuplicateFromType, tree.tokens, from->node->tokens);
  }
  return base::nullopt;
}

}  // namespace

// Only a path's last segment and a reference's own lifetime are looked at.
bool ContainsNonStaticLifetime(const Tree& tree, syntax::TypeId id) {
  syntax::TypeWalk walk(tree, id);
  do {
    const syntax::Type& ty = walk.type();
    if (ty.kind == syntax::TypeKind::Reference) {
      // A reference without a written lifetime passes: `&str` is accepted, `&'a str` is not.
      if (ty.lifetime != syntax::kNone && !LifetimeIsStatic(tree, ty.lifetime)) return true;
    } else if (ty.kind == syntax::TypeKind::Path && ty.count != 0) {
      const syntax::Segment& last = tree.segment(ty, ty.count - 1);
      for (uint32_t i = 0; last.args == syntax::Segment::Args::Angle && i < last.arg_count; ++i) {
        const syntax::GenericArg& arg = tree.arg(last, i);
        if (arg.kind == syntax::GenericArg::Kind::Lifetime &&
            !LifetimeIsStatic(tree, arg.lifetime)) {
          return true;
        }
        // Queues type arguments for the walk, so nested lifetimes are found: `Box<Foo<'a>>` leads
        // from `Box` to `Foo` and its `'a`.
        if (arg.kind == syntax::GenericArg::Kind::Type) walk.Push(arg.type);
      }
    }
  } while (walk.Next());
  return false;
}

Status Validate(const Input& input) {
  return input.kind == Input::Kind::Struct ? ValidateStruct(input.struct_)
                                           : ValidateEnum(input.enum_);
}

}  // namespace torvane::derive
