// The implementations for an enum: every method is a `match self` with one arm per
// variant, and each variant with a `#[from]` field gets its own `From` implementation.
#include "derive/generics.h"
#include "derive/helpers.h"
#include "derive/impl.h"
#include "derive/prop.h"
#include "derive/span.h"

namespace torvane::derive {

namespace {

using token::Builder;
using token::Delim;
using token::kCallSite;
using token::TokenStream;

// Code every expansion of an enum emits, in tokens the compiler makes once.
constexpr token::FixedCode<2> kPathSep{"::"};
constexpr token::FixedCode<2> kArrow{"=>"};
// The template argument counts tokens, with each punctuation character on its own: `{..}` gives 4,
// `=>` 2, the four `::name` segments 3 each and the comma 1, so 19. Change the count along with
// the text.
constexpr token::FixedCode<19> kNoSourceArm{"{..} => ::core::option::Option::None,"};
// Leaves two braces open, the method body's and the match's, which `enum_source_method` closes.
// The import puts `.as_dyn_error()` in scope for the arms.
constexpr token::FixedCode<17> kSourceMatch{
    "{ use ::torvane::__private::AsDynError as _; match self {"};

// `«Enum»::«Variant»`, the `::` at the call site.
Builder& variant_path(const Enum& e, const Variant& v, Builder& out) {
  token::SpanScope keep(out, kCallSite);
  return out.Append(e.ident).Code(kPathSep).Append(v.ident);
}

// `«Enum»::«Variant» {«member»: «binding», ..}` for the given (member, binding) pairs.
void binding_pattern(const Enum& e, const Variant& v,
                     std::initializer_list<base::Pair<const Member*, base::StringView>> binds,
                     Builder& out) {
  // Braces with explicit members fit tuple variants too: for field 0 bound as `source` this writes
  // `E::V {0: source, ..}`.
  variant_path(e, v, out.Span(kCallSite)).Open(Delim::Brace);
  for (const auto& [member, name] : binds) {
    member_tokens(*member, out);
    out.Punct(':').Ident(name).Punct(',');
  }
  out.Punct("..").Close();
}

void source_arm(const Enum& e, const Variant& v, InferredBounds& bounds, Builder& out) {
  const syntax::Tree& tree = *e.tree;
  // A transparent variant must have exactly one field: `fields[0]` is read unchecked, and the
  // pattern has no `..` to cover a second one.
  if (v.attrs.transparent) {
    const Field& f = v.fields[0];
    variant_path(e, v, out).Open(Delim::Brace);
    member_tokens(f.member, out);
    out.Code(": transparent } =>");
    token::SpanId keyword = v.attrs.transparent->keyword_span;
    // The value has to be the same name the pattern binds; it is located at the keyword, so errors
    // about the field's type point there.
    transparent_source(tree, f, keyword, Builder(keyword).LocalName("transparent").Take(),
                       bounds, out);
    out.Punct(',');
    return;
  }
  const Field* src = source_field(v.fields);
  if (src == nullptr) {
    variant_path(e, v, out).Code(kNoSourceArm);
    return;
  }
  binding_pattern(e, v, {{&src->member, "source"}}, out);
  out.Code(kArrow);
  // `source` is already a reference, because the match is on `&self`. For an optional field, the
  // `?` that `some_source` writes returns `None` from the whole method.
  some_source(tree, *src, Builder().Ident("source").Take(), bounds, out);
  out.Punct(',');
}

void enum_source_method(const Enum& e, InferredBounds& bounds, Builder& out) {
  source_signature(out);
  out.Code(kSourceMatch);
  for (const Variant& v : e.variants) source_arm(e, v, bounds, out);
  out.Code("} }");
}

// The request offered to the source binding `source`, spanned at its member.
void forward_binding_to_source(const syntax::Tree& tree, const Field& src, Builder& out) {
  forward_request(out, type_is_option(tree, src.ty), Builder().Ident("source").Take(),
                  member_span(src.member));
}

void provide_bound_backtrace(const syntax::Tree& tree, const Field& bt, Builder& out) {
  offer_backtrace(out, type_is_option(tree, bt.ty), Builder().Ident("backtrace").Take());
}

void provide_arm(const Enum& e, const Variant& v, Builder& out) {
  const syntax::Tree& tree = *e.tree;
  const Field* bt = backtrace_field(tree, v.fields);
  const Field* src = provide_source_field(v.fields, v.attrs.transparent.has_value());
  // Without a backtrace field the variant offers nothing, even if it has a source.
  if (bt == nullptr) {
    variant_path(e, v, out).Code("{..} => {}");
    return;
  }
  // One field is both source and backtrace: it is bound once, since a pattern cannot name a field
  // twice, and only the forwarded request can yield a backtrace.
  if (src != nullptr && src->member == bt->member) {
    binding_pattern(e, v, {{&bt->member, "source"}}, out);
    out.Code("=> { use ::torvane::__private::TorvaneProvide as _;");
    // The backtrace field carries no attribute of its own here, so the source is offered the
    // request first and this variant's backtrace follows.
    forward_binding_to_source(tree, *src, out);
  } else if (src != nullptr && bt->attrs.backtrace == nullptr) {
    binding_pattern(e, v, {{&bt->member, "backtrace"}, {&src->member, "source"}}, out);
    out.Code("=> { use ::torvane::__private::TorvaneProvide as _;");
    forward_binding_to_source(tree, *src, out);
    provide_bound_backtrace(tree, *bt, out);
  } else {
    // Reached with no source, or with a backtrace attribute on a field other than the source; only
    // the backtrace is offered.
    binding_pattern(e, v, {{&bt->member, "backtrace"}}, out);
    out.Code("=> {");
    provide_bound_backtrace(tree, *bt, out);
  }
  // Closes the arm's block opened inside the `Code` text above, back at the call site after tokens
  // located at the source member.
  out.Span(kCallSite).Close();
}

void enum_provide_method(const Enum& e, Builder& out) {
  open_provide(out);
  out.Code("match self {");
  for (const Variant& v : e.variants) provide_arm(e, v, out);
  out.Close();
  close_provide(out);
}

// One display arm; its bounds go into `bounds`.
void display_arm(const Enum& e, const Variant& v, InferredBounds& bounds, Builder& out) {
  variant_path(e, v, out.Span(kCallSite));
  base::Vector<bool> read(v.fields.size(), false);
  if (v.attrs.display) {
    read = fields_read(*v.attrs.display, v.fields);
  } else {
    // Without a display attribute the arm forwards to field 0, so the variant needs at least one
    // field. Marking it as read makes `fields_pat` bind a named field under its own name, which
    // the call below uses; a tuple variant gives `_0`.
    read[0] = true;
  }
  fields_pat(v.fields, read, out);
  out.Code(kArrow);
  if (v.attrs.display) {
    insert_display_bounds(*e.tree, v.fields, v.attrs.display->field_traits, bounds);
    render_display(*v.attrs.display, out);
  } else {
    insert_display_bounds(*e.tree, v.fields, {{0, Trait::Display}}, bounds);
    out.Code("::core::fmt::Display::fmt(");
    const Member& m = v.fields[0].member;
    if (m.named) {
      out.Append(m.ident);
    } else {
      positional_binding(m, out);
    }
    // The binding may carry the field's span, so the rest of the call returns to the call site.
    out.Span(kCallSite).Code(", __formatter)");
  }
  out.Punct(',');
}

void enum_display_impl(const Enum& e, const SplitGenerics& g, Builder& out) {
  InferredBounds bounds;
  // One import at the top of `fmt` serves all arms, so a single variant that needs it is enough.
  bool uses_as_display = false;
  for (const Variant& v : e.variants) {
    if (v.attrs.display && v.attrs.display->uses_as_display) uses_as_display = true;
  }
  Builder method;
  fmt_signature(method);
  method.Open(Delim::Brace);
  use_as_display(uses_as_display, method);
  method.Ident("match");
  // Rust rejects an empty match on a reference, which it counts as inhabited; `match *self {}` on
  // the empty enum itself is accepted.
  if (e.variants.empty()) method.Punct('*');
  method.Code("self {");
  for (const Variant& v : e.variants) display_arm(e, v, bounds, method);
  method.Code("} }");
  // Has to follow the loop, as the arms fill `bounds`, which the impl header is written from.
  emit_display_impl(out, *e.tree, *e.generics, g, e.ident, bounds, method.Take());
}

}  // namespace

TokenStream impl_enum(Enum e) {
  const syntax::Tree& tree = *e.tree;
  SplitGenerics g = split_for_impl(tree, *e.generics);
  InferredBounds error_bounds;
  Builder methods;
  // Runs before `emit_error_impl` because the source arms collect the bounds that call needs. The
  // error impl is emitted even when both methods are left out.
  if (has_source(e)) enum_source_method(e, error_bounds, methods);
  if (has_backtrace(e)) enum_provide_method(e, methods);
  Builder out;
  out.Reserve(kTypicalImplTokens);
  emit_error_impl(out, tree, *e.generics, g, e.ident, error_bounds, methods.Take());
  if (has_display(e)) enum_display_impl(e, g, out);
  for (const Variant& v : e.variants) {
    if (const Field* from = from_field(v.fields)) {
      Builder path;
      // The path, such as `E::V`, is what the conversion constructs, while the impl itself is for
      // the enum `E`.
      emit_from_impl(out, tree, g, e.ident, variant_path(e, v, path).Take(), *from,
                     from_extras(tree, v.fields));
    }
  }
  return out.Take();
}

}  // namespace torvane::derive
