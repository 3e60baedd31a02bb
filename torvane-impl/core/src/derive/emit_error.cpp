#include "derive/emit_error.h"

#include <initializer_list>  // std::initializer_list

#include "derive/emit.h"
#include "derive/generics.h"
#include "derive/prop.h"

namespace torvane::derive {

namespace {

using token::Builder;
using token::Delim;
using token::kCallSite;
using token::TokenStream;

// Code the error implementation emits, in tokens the compiler makes once.
constexpr token::FixedCode<35> kSourceSignature{
    "fn source(&self) -> ::core::option::Option<&(dyn " TORVANE_ERROR_TRAIT " + 'static)>"};
constexpr token::FixedCode<13> kSomeOpen{"::core::option::Option::Some("};
constexpr token::FixedCode<4> kAsDynError{".as_dyn_error()"};
constexpr token::FixedCode<9> kErrorTrait{TORVANE_ERROR_TRAIT};
constexpr token::FixedCode<19> kNoSourceArm{"{..} => ::core::option::Option::None,"};
constexpr token::FixedCode<17> kSourceMatch{
    "{ use ::torvane::__private::AsDynError as _; match self {"};

// Inserts `Self: ::core::fmt::Debug + ::core::fmt::Display` when the item declares a
// type parameter: the error implementation of a generic item needs both.
void insert_self_bounds(const syntax::Tree& tree, const syntax::Generics& generics,
                        InferredBounds& bounds) {
  if (!has_type_param(tree, generics)) return;
  bounds.insert(Builder().Ident("Self").Take(), Trait::Debug);
  bounds.insert(Builder().Ident("Self").Take(), Trait::Display);
}

// `impl ::core::error::Error for ...` around `methods`, with the inferred bounds and, for a
// generic item, the `Self` bounds after them.
void emit_error_impl(Builder& out, const syntax::Tree& tree, const syntax::Generics& generics,
                     const SplitGenerics& split, const token::Token& ident,
                     InferredBounds& bounds, const TokenStream& methods) {
  insert_self_bounds(tree, generics, bounds);
  emit_impl(out, tree, split, kErrorTrait, {}, ident,
            bounds.augment_where_clause(tree, generics), methods);
}

// The source of a transparent item, its one field's own source:
// `::core::error::Error::source(«field».as_dyn_error())`, where `field` is the field's
// value; the tokens it creates are located at the `transparent` keyword and resolve at the
// call site. A field type that mentions a type parameter gets the bound of the error
// trait, unless it names the item itself.
void transparent_source(const syntax::Tree& tree, const Field& field,
                        token::SpanId keyword_span, const TokenStream& value,
                        InferredBounds& bounds, Builder& out) {
  if (field.mentions_type_param && !field.names_item) {
    bounds.insert(type_tokens(tree, field.ty), Builder().Code(kErrorTrait).Take());
  }
  // Located at the keyword, resolved at the call site: the path resolves as the derive's
  // own code does, also in a 2015 crate.
  token::SpanScope keep(out, token::ResolvedAtCallSite(keyword_span));
  out.Code(TORVANE_ERROR_TRAIT "::source(").Append(value).Code(".as_dyn_error())");
}

// The source field as the error it is: `::core::option::Option::Some(«value».as_dyn_error())`,
// with `.as_ref()?` before `.as_dyn_error()` for an optional field. `.as_ref()?` carries
// the member's span and `.as_dyn_error()` the source span, so that a type error points at
// the field or attribute; the wrapper keeps the call site. A field type that mentions a
// type parameter gets the bound `::core::error::Error + 'static` on its unoptional type,
// only `'static` when it names the item itself.
void some_source(const syntax::Tree& tree, const Field& src, const TokenStream& value,
                 InferredBounds& bounds, Builder& out) {
  bool optional = type_is_option(tree, src.ty);
  if (src.mentions_type_param) {
    // `as_dyn_error` still needs the type to be `'static`.
    Builder bound;
    if (src.names_item) {
      bound.Code("'static");
    } else {
      bound.Code(TORVANE_ERROR_TRAIT " + 'static");
    }
    bounds.insert(unoptional_type(tree, src.ty), bound.Take());
  }
  token::SpanScope keep(out, kCallSite);
  out.Code(kSomeOpen).Append(value);
  if (optional) out.Span(member_span(src.member)).Code(".as_ref()?");
  out.Span(source_span(tree, src)).Code(kAsDynError);
  out.Span(kCallSite).Close();
}

// `fn source(&self) -> ::core::option::Option<&(dyn ::core::error::Error + 'static)>`.
void source_signature(Builder& out) {
  out.Code(kSourceSignature);
}

// The `provide` method goes through the runtime's `provide_method!`, which writes
// `fn provide<'_request>(&'_request self, request: &mut ::core::error::Request<'_request>)`
// around the body in the runtime's own context, where `error_generic_member_access` is
// enabled: user crates need no feature gate for a derived `provide`. `open_provide`
// leaves the body's brace open; `close_provide` closes it and the invocation.
void open_provide(Builder& out) {
  out.Span(kCallSite).Code("::torvane::__private::provide_method! { self, request,");
  out.Open(Delim::Brace);
}

void close_provide(Builder& out) { out.Span(kCallSite).Close().Close(); }

// Offers the request to a source error: `if let ::core::option::Option::Some(source) =
// «value» { source.torvane_provide(request); }` for an optional source, else
// `«value».torvane_provide(request);`. The tokens it creates are located at `span` (the
// source member's) and resolve at the call site; `request` keeps the call site.
void forward_request(Builder& out, bool optional, const TokenStream& value,
                     token::SpanId span) {
  token::SpanScope keep(out, token::ResolvedAtCallSite(span));
  if (optional) {
    out.Code("if let ::core::option::Option::Some(source) =").Append(value);
    out.Code("{ source.torvane_provide(");
  } else {
    out.Append(value).Code(".torvane_provide(");
  }
  out.Span(kCallSite).Ident("request").Span(span).Code(");");
  if (optional) out.Close();
}

// Offers a backtrace: `::torvane::__private::provide_backtrace(request, «value»);`, inside
// `if let ::core::option::Option::Some(backtrace) = «value» { … }` for an optional one.
// Call-site spans.
void offer_backtrace(Builder& out, bool optional, const TokenStream& value) {
  out.Span(kCallSite);
  if (optional) {
    out.Code("if let ::core::option::Option::Some(backtrace) =").Append(value).Code("{");
  }
  out.Code("::torvane::__private::provide_backtrace(request,");
  out.Append(optional ? Builder().Ident("backtrace").Take() : value).Code(");");
  if (optional) out.Close();
}

// A struct's methods.

// `self.«member»`, behind `&` when `borrow`, with `span` on the tokens it creates.
TokenStream field_place(const Member& member, bool borrow, token::SpanId span) {
  Builder b(span);
  if (borrow) b.Punct('&');
  self_member(b, member);
  return b.Take();
}

// The body of `source`, or nothing when the struct has no source.
bool struct_source_body(const Struct& s, InferredBounds& bounds, Builder& out) {
  const syntax::Tree& tree = *s.tree;
  if (s.attrs.transparent) {
    token::SpanId keyword = s.attrs.transparent->keyword_span;
    const Field& f = s.fields[0];
    transparent_source(tree, f, keyword, field_place(f.member, false, keyword), bounds, out);
    return true;
  }
  const Field* src = source_field(s.fields);
  if (src == nullptr) return false;
  some_source(tree, *src, field_place(src->member, false, source_span(tree, *src)), bounds, out);
  return true;
}

// Offers the request to the source field, spanned at its member.
void forward_to_source(const syntax::Tree& tree, const Field& src, Builder& out) {
  bool optional = type_is_option(tree, src.ty);
  token::SpanId span = member_span(src.member);
  forward_request(out, optional, field_place(src.member, optional, span), span);
}

void provide_own_backtrace(const syntax::Tree& tree, const Field& bt, Builder& out) {
  offer_backtrace(out, type_is_option(tree, bt.ty), field_place(bt.member, true, kCallSite));
}

// The `provide` method, when the struct has a backtrace.
void struct_provide_method(const Struct& s, Builder& out) {
  const syntax::Tree& tree = *s.tree;
  const Field* bt = backtrace_field(tree, s.fields);
  if (bt == nullptr) return;
  const Field* src = provide_source_field(s.fields, s.attrs.transparent.has_value());
  open_provide(out);
  if (src != nullptr) {
    out.Code("use ::torvane::__private::TorvaneProvide as _;");
    forward_to_source(tree, *src, out);
  }
  if (src == nullptr || !(src->member == bt->member)) provide_own_backtrace(tree, *bt, out);
  close_provide(out);
}

// An enum's methods.

// `«Enum»::«Variant» {«member»: «binding», ..}` for the given (member, binding) pairs.
void binding_pattern(const Enum& e, const Variant& v,
                     std::initializer_list<base::Pair<const Member*, base::StringView>> binds,
                     Builder& out) {
  variant_path(e, v, out.Span(kCallSite)).Open(Delim::Brace);
  for (const auto& [member, name] : binds) {
    member_tokens(*member, out);
    out.Punct(':').Ident(name).Punct(',');
  }
  out.Punct("..").Close();
}

void source_arm(const Enum& e, const Variant& v, InferredBounds& bounds, Builder& out) {
  const syntax::Tree& tree = *e.tree;
  if (v.attrs.transparent) {
    const Field& f = v.fields[0];
    variant_path(e, v, out).Open(Delim::Brace);
    member_tokens(f.member, out);
    out.Code(": transparent } =>");
    token::SpanId keyword = v.attrs.transparent->keyword_span;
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
  if (bt == nullptr) {
    variant_path(e, v, out).Code("{..} => {}");
    return;
  }
  if (src != nullptr && src->member == bt->member) {
    binding_pattern(e, v, {{&bt->member, "source"}}, out);
    out.Code("=> { use ::torvane::__private::TorvaneProvide as _;");
    forward_binding_to_source(tree, *src, out);
  } else if (src != nullptr && bt->attrs.backtrace == nullptr) {
    binding_pattern(e, v, {{&bt->member, "backtrace"}, {&src->member, "source"}}, out);
    out.Code("=> { use ::torvane::__private::TorvaneProvide as _;");
    forward_binding_to_source(tree, *src, out);
    provide_bound_backtrace(tree, *bt, out);
  } else {
    binding_pattern(e, v, {{&bt->member, "backtrace"}}, out);
    out.Code("=> {");
    provide_bound_backtrace(tree, *bt, out);
  }
  out.Span(kCallSite).Close();
}

void enum_provide_method(const Enum& e, Builder& out) {
  open_provide(out);
  out.Code("match self {");
  for (const Variant& v : e.variants) provide_arm(e, v, out);
  out.Close();
  close_provide(out);
}

}  // namespace

void struct_error_impl(const Struct& s, const SplitGenerics& g, Builder& out) {
  InferredBounds bounds;
  Builder methods;
  Builder body;
  if (struct_source_body(s, bounds, body)) {
    source_signature(methods);
    methods.Open(Delim::Brace).Code("use ::torvane::__private::AsDynError as _;");
    methods.Append(body.Take()).Close();
  }
  struct_provide_method(s, methods);
  emit_error_impl(out, *s.tree, *s.generics, g, s.ident, bounds, methods.Take());
}

void enum_error_impl(const Enum& e, const SplitGenerics& g, Builder& out) {
  InferredBounds bounds;
  Builder methods;
  if (has_source(e)) enum_source_method(e, bounds, methods);
  if (has_backtrace(e)) enum_provide_method(e, methods);
  emit_error_impl(out, *e.tree, *e.generics, g, e.ident, bounds, methods.Take());
}

}  // namespace torvane::derive
