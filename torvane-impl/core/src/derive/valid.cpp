#include "derive/valid.h"

#include "derive/helpers.h"
#include "derive/prop.h"
#include "error/messages.h"
#include "token/sequence.h"

namespace torvane::derive {

namespace {

using error::Error;
using error::Status;
using syntax::Tree;
using attr::at_attribute;

Status check_non_field_attrs(const Tree& tree, const Attrs& attrs) {
  if (attrs.from) return at_attribute(error::msg::MisplacedFrom, tree, attrs.from);
  if (attrs.source) return at_attribute(error::msg::MisplacedSource, tree, attrs.source);
  if (attrs.backtrace) return at_attribute(error::msg::MisplacedBacktrace, tree, attrs.backtrace);
  if (attrs.display && attrs.transparent) {
    return at_attribute(error::msg::TransparentWithDisplay, tree, attrs.display->attribute);
  }
  return base::nullopt;
}

bool same_member(const Field& a, const Field& b) { return a.member == b.member; }

// The largest field count a `From` conversion allows, given the backtrace state and
// whether it fills a location field.
size_t max_from_fields(const Field* from, const Field* backtrace, bool has_backtrace,
                       bool has_location) {
  size_t location = has_location ? 1 : 0;
  if (backtrace != nullptr) return (backtrace == from ? 1 : 2) + location;
  return (has_backtrace ? 2 : 1) + location;
}

// The location field of a conversion is the one `Location::caller()` fills: of its type,
// and the only one.
Status check_location(const Tree& tree, const base::Vector<Field>& fields,
                      const Field& location) {
  if (!type_is_location(tree, location.ty)) {
    return Error(error::msg::LocationNotStatic, tree.tokens, tree.type(location.ty).tokens);
  }
  for (size_t i = static_cast<size_t>(&location - fields.data()) + 1; i < fields.size(); ++i) {
    if (is_location(tree, fields[i])) {
      return Error(error::msg::DuplicateLocation, tree.tokens, fields[i].node->tokens);
    }
  }
  return base::nullopt;
}

Status check_field_attrs(const Tree& tree, const base::Vector<Field>& fields) {
  const Field* from = nullptr;
  const Field* source = nullptr;
  const Field* backtrace = nullptr;
  bool has_backtrace = false;
  for (const Field& f : fields) {
    if (f.attrs.from) {
      if (from) return at_attribute(error::msg::DuplicateFrom, tree, f.attrs.from);
      from = &f;
    }
    if (f.attrs.source) {
      if (source) return at_attribute(error::msg::DuplicateSource, tree, f.attrs.source);
      source = &f;
    }
    if (f.attrs.backtrace) {
      if (backtrace) return at_attribute(error::msg::DuplicateBacktrace, tree, f.attrs.backtrace);
      backtrace = &f;
      has_backtrace = true;
    }
    if (f.attrs.transparent) {
      return at_attribute(error::msg::TransparentOnField, tree, f.attrs.transparent->attribute);
    }
    if (is_backtrace(tree, f)) has_backtrace = true;
  }
  if (from && source && !same_member(*from, *source)) {
    return at_attribute(error::msg::FromNotSource, tree, from->attrs.from);
  }
  const Field* location = from ? location_field(tree, fields) : nullptr;
  if (location) TORVANE_RETURN_IF_ERROR(check_location(tree, fields, *location));
  bool has_location = location != nullptr;
  if (from && fields.size() > max_from_fields(from, backtrace, has_backtrace, has_location)) {
    return at_attribute(error::msg::FromExtraFields, tree, from->attrs.from);
  }
  const Field* checked = source ? source : from;
  if (checked && contains_non_static_lifetime(tree, checked->ty)) {
    return Error(error::msg::NonStaticSource, tree.tokens, tree.type(checked->ty).tokens);
  }
  return base::nullopt;
}

// A `#[backtrace]` field is the source, whose own backtrace `provide` forwards, or holds
// a backtrace: `provide` would offer anything else as one, which fails to compile only
// where `provide` exists (nightly).
Status check_backtrace_attr(const Tree& tree, const base::Vector<Field>& fields,
                            bool transparent) {
  const Field* source = provide_source_field(fields, transparent);
  for (const Field& f : fields) {
    if (f.attrs.backtrace && &f != source && !holds_backtrace(tree, f.ty)) {
      return Error(error::msg::BacktraceFieldType, tree.tokens, tree.type(f.ty).tokens);
    }
  }
  return base::nullopt;
}

Status validate_fields(const Tree& tree, const base::Vector<Field>& fields, bool transparent) {
  TORVANE_RETURN_IF_ERROR(check_field_attrs(tree, fields));
  for (const Field& f : fields) {
    if (f.attrs.display) {
      return at_attribute(error::msg::MisplacedDisplay, tree, f.attrs.display->attribute);
    }
  }
  return check_backtrace_attr(tree, fields, transparent);
}

const Field* first_with_source(const base::Vector<Field>& fields) {
  for (const Field& f : fields) {
    if (f.attrs.source) return &f;
  }
  return nullptr;
}

Status validate_struct(const Struct& s) {
  const Tree& tree = *s.tree;
  TORVANE_RETURN_IF_ERROR(check_non_field_attrs(tree, s.attrs));
  if (s.attrs.transparent) {
    if (s.fields.size() != 1) {
      return at_attribute(error::msg::TransparentFieldCount, tree, s.attrs.transparent->attribute);
    }
    if (const Field* f = first_with_source(s.fields)) {
      return at_attribute(error::msg::TransparentStructSource, tree, f->attrs.source);
    }
  }
  return validate_fields(tree, s.fields, s.attrs.transparent.has_value());
}

Status validate_variant(const Tree& tree, const Variant& v) {
  TORVANE_RETURN_IF_ERROR(check_non_field_attrs(tree, v.attrs));
  if (v.attrs.transparent) {
    if (v.fields.size() != 1) {
      return Error(error::msg::TransparentFieldCount, tree.tokens, v.node->tokens);
    }
    if (const Field* f = first_with_source(v.fields)) {
      return at_attribute(error::msg::TransparentVariantSource, tree, f->attrs.source);
    }
  }
  return validate_fields(tree, v.fields, v.attrs.transparent.has_value());
}

Status validate_enum(const Enum& e) {
  const Tree& tree = *e.tree;
  TORVANE_RETURN_IF_ERROR(check_non_field_attrs(tree, e.attrs));
  bool display = has_display(e);
  for (const Variant& v : e.variants) {
    TORVANE_RETURN_IF_ERROR(validate_variant(tree, v));
    if (display && !v.attrs.display && !v.attrs.transparent) {
      return Error(error::msg::MissingDisplay, tree.tokens, v.node->tokens);
    }
  }
  // Compared is the type each `From` converts from: `E` and `Option<E>` both give `E`.
  token::SequenceIndex from_types;
  for (const Variant& v : e.variants) {
    const Field* from = from_field(v.fields);
    if (from == nullptr) continue;
    bool first = false;
    token::Range converted = tree.type(unoptional_type_id(tree, from->ty)).tokens;
    from_types.Insert(token::SequenceOf(tree.tokens, converted), &first);
    if (!first) return Error(error::msg::DuplicateFromType, tree.tokens, from->node->tokens);
  }
  return base::nullopt;
}

}  // namespace

// Only a path's last segment and a reference's own lifetime are looked at.
bool contains_non_static_lifetime(const Tree& tree, syntax::TypeId id) {
  syntax::TypeWalk walk(tree, id);
  do {
    const syntax::Type& ty = walk.type();
    if (ty.kind == syntax::TypeKind::Reference) {
      if (ty.lifetime != syntax::kNone && !lifetime_is_static(tree, ty.lifetime)) return true;
    } else if (ty.kind == syntax::TypeKind::Path && ty.count != 0) {
      const syntax::Segment& last = tree.segment(ty, ty.count - 1);
      for (uint32_t i = 0; last.args == syntax::Segment::Args::Angle && i < last.arg_count; ++i) {
        const syntax::GenericArg& arg = tree.arg(last, i);
        if (arg.kind == syntax::GenericArg::Kind::Lifetime &&
            !lifetime_is_static(tree, arg.lifetime)) {
          return true;
        }
        if (arg.kind == syntax::GenericArg::Kind::Type) walk.Push(arg.type);
      }
    }
  } while (walk.Next());
  return false;
}

Status validate(const Input& input) {
  return input.kind == Input::Kind::Struct ? validate_struct(input.struct_)
                                           : validate_enum(input.enum_);
}

}  // namespace torvane::derive
