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
constexpr token::FixedCode<16> kNoSourceRest{"_ => ::core::option::Option::None,"};
constexpr token::FixedCode<5> kNoProvideRest{"_ => {}"};
constexpr token::FixedCode<17> kSourceMatch{
    "{ use ::torvane::__private::AsDynError as _; match self {"};

// Inserts `Self: ::core::fmt::Debug + ::core::fmt::Display` when the item declares a
// type parameter: the error implementation of a generic item needs both.
void InsertSelfBounds(const syntax::Tree& tree, const syntax::Generics& generics,
                      InferredBounds& bounds) {
  if (!HasTypeParam(tree, generics)) return;
  bounds.Insert(Builder().Ident("Self").Take(), Trait::Debug);
  bounds.Insert(Builder().Ident("Self").Take(), Trait::Display);
}

// `impl ::core::error::Error for ...` around `methods`, with the inferred bounds and, for a
// generic item, the `Self` bounds after them.
void EmitErrorImpl(Builder& out, const syntax::Tree& tree, const syntax::Generics& generics,
                   const SplitGenerics& split, const token::Token& ident, InferredBounds& bounds,
                   const TokenStream& methods) {
  InsertSelfBounds(tree, generics, bounds);
  EmitImpl(out, split, kErrorTrait, {}, ident, bounds.AugmentWhereClause(tree, generics), methods);
}

// The source of a transparent item, its one field's own source:
// `::core::error::Error::source(«field».as_dyn_error())`, where `field` is the field's
// value; the tokens it creates are located at the `transparent` keyword and resolve at the
// call site. A field type that mentions a type parameter gets the bound of the error
// trait, unless it names the item itself.
void TransparentSource(const syntax::Tree& tree, const Field& field, token::SpanId keyword_span,
                       const TokenStream& value, InferredBounds& bounds, Builder& out) {
  if (field.mentions_type_param && !field.names_item) {
    bounds.Insert(TypeTokens(tree, field.ty), Builder().Code(kErrorTrait).Take());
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
void SomeSource(const syntax::Tree& tree, const Field& src, const TokenStream& value,
                InferredBounds& bounds, Builder& out) {
  bool optional = TypeIsOption(tree, src.ty);
  if (src.mentions_type_param) {
    // `as_dyn_error` still needs the type to be `'static`.
    Builder bound;
    if (src.names_item) {
      bound.Code("'static");
    } else {
      bound.Code(TORVANE_ERROR_TRAIT " + 'static");
    }
    bounds.Insert(UnoptionalType(tree, src.ty), bound.Take());
  }
  token::SpanScope keep(out, kCallSite);
  out.Code(kSomeOpen).Append(value);
  if (optional) out.Span(MemberSpan(src.member)).Code(".as_ref()?");
  out.Span(SourceSpan(tree, src)).Code(kAsDynError);
  out.Span(kCallSite).Close();
}

// `fn source(&self) -> ::core::option::Option<&(dyn ::core::error::Error + 'static)>`.
void SourceSignature(Builder& out) { out.Code(kSourceSignature); }

// The `provide` method goes through the runtime's `provide_method!`, which writes
// `fn provide<'_request>(&'_request self, request: &mut ::core::error::Request<'_request>)`
// around the body in the runtime's own context, where `error_generic_member_access` is
// enabled: user crates need no feature gate for a derived `provide`. `OpenProvide`
// leaves the body's brace open; `CloseProvide` closes it and the invocation.
void OpenProvide(Builder& out) {
  out.Span(kCallSite).Code("::torvane::__private::provide_method! { self, request,");
  out.Open(Delim::Brace);
}

void CloseProvide(Builder& out) { out.Span(kCallSite).Close().Close(); }

// Offers the request to a source error: `if let ::core::option::Option::Some(source) =
// «value» { source.torvane_provide(request); }` for an optional source, else
// `«value».torvane_provide(request);`. The tokens it creates are located at `span` (the
// source member's) and resolve at the call site; `request` keeps the call site.
void ForwardRequest(Builder& out, bool optional, const TokenStream& value, token::SpanId span) {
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
void OfferBacktrace(Builder& out, bool optional, const TokenStream& value) {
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
TokenStream FieldPlace(const Member& member, bool borrow, token::SpanId span) {
  Builder b(span);
  if (borrow) b.Punct('&');
  SelfMember(b, member);
  return b.Take();
}

// The body of `source`, or nothing when the struct has no source.
bool StructSourceBody(const Struct& s, InferredBounds& bounds, Builder& out) {
  const syntax::Tree& tree = *s.tree;
  if (s.attrs.transparent) {
    token::SpanId keyword = s.attrs.transparent->keyword_span;
    const Field& f = s.fields[0];
    TransparentSource(tree, f, keyword, FieldPlace(f.member, false, keyword), bounds, out);
    return true;
  }
  const Field* src = SourceField(s.fields);
  if (src == nullptr) return false;
  SomeSource(tree, *src, FieldPlace(src->member, false, SourceSpan(tree, *src)), bounds, out);
  return true;
}

// Offers the request to the source field, spanned at its member.
void ForwardToSource(const syntax::Tree& tree, const Field& src, Builder& out) {
  bool optional = TypeIsOption(tree, src.ty);
  token::SpanId span = MemberSpan(src.member);
  ForwardRequest(out, optional, FieldPlace(src.member, optional, span), span);
}

void ProvideOwnBacktrace(const syntax::Tree& tree, const Field& bt, Builder& out) {
  OfferBacktrace(out, TypeIsOption(tree, bt.ty), FieldPlace(bt.member, true, kCallSite));
}

// The `provide` method, when the struct has a backtrace.
void StructProvideMethod(const Struct& s, Builder& out) {
  const syntax::Tree& tree = *s.tree;
  const Field* bt = BacktraceField(tree, s.fields);
  if (bt == nullptr) return;
  const Field* src = ProvideSourceField(s.fields, s.attrs.transparent.has_value());
  OpenProvide(out);
  if (src != nullptr) {
    out.Code("use ::torvane::__private::TorvaneProvide as _;");
    ForwardToSource(tree, *src, out);
  }
  if (src == nullptr || !(src->member == bt->member)) ProvideOwnBacktrace(tree, *bt, out);
  CloseProvide(out);
}

// An enum's methods.

// `«Enum»::«Variant» {«member»: «binding», ..}` for the given (member, binding) pairs.
void BindingPattern(const Enum& e, const Variant& v,
                    std::initializer_list<base::Pair<const Member*, base::StringView>> binds,
                    Builder& out) {
  VariantPath(e, v, out.Span(kCallSite)).Open(Delim::Brace);
  for (const auto& [member, name] : binds) {
    MemberTokens(*member, out);
    out.Punct(':').Ident(name).Punct(',');
  }
  out.Punct("..").Close();
}

// Whether a variant's `source` arm returns `None`.
bool HasNoSource(const Variant& v) {
  return !v.attrs.transparent && SourceField(v.fields) == nullptr;
}

// The arms of a `match` over the variants: `arm` writes each, except that the variants
// `trivial` picks share the one `rest` arm at the end when two or more do, so that the
// wildcard never stands for a single variant. Fewer arms leave rustc less to check.
template <typename Trivial, typename Arm>
void VariantArms(const Enum& e, Trivial trivial, Arm arm, const token::CodeRun& rest,
                 Builder& out) {
  size_t n = 0;
  for (const Variant& v : e.variants) n += trivial(v) ? 1 : 0;
  bool share = n >= 2;
  for (const Variant& v : e.variants) {
    if (!share || !trivial(v)) arm(v);
  }
  if (share) out.Span(kCallSite).Code(rest);
}

void SourceArm(const Enum& e, const Variant& v, InferredBounds& bounds, Builder& out) {
  const syntax::Tree& tree = *e.tree;
  if (v.attrs.transparent) {
    const Field& f = v.fields[0];
    VariantPath(e, v, out).Open(Delim::Brace);
    MemberTokens(f.member, out);
    out.Code(": transparent } =>");
    token::SpanId keyword = v.attrs.transparent->keyword_span;
    TransparentSource(tree, f, keyword, Builder(keyword).LocalName("transparent").Take(), bounds,
                      out);
    out.Punct(',');
    return;
  }
  const Field* src = SourceField(v.fields);
  if (src == nullptr) {
    VariantPath(e, v, out).Code(kNoSourceArm);
    return;
  }
  BindingPattern(e, v, {{&src->member, "source"}}, out);
  out.Code(kArrow);
  SomeSource(tree, *src, Builder().Ident("source").Take(), bounds, out);
  out.Punct(',');
}

void EnumSourceMethod(const Enum& e, InferredBounds& bounds, Builder& out) {
  SourceSignature(out);
  out.Code(kSourceMatch);
  VariantArms(
      e, HasNoSource, [&](const Variant& v) { SourceArm(e, v, bounds, out); }, kNoSourceRest, out);
  out.Code("} }");
}

// The request offered to the source binding `source`, spanned at its member.
void ForwardBindingToSource(const syntax::Tree& tree, const Field& src, Builder& out) {
  ForwardRequest(out, TypeIsOption(tree, src.ty), Builder().Ident("source").Take(),
                 MemberSpan(src.member));
}

void ProvideBoundBacktrace(const syntax::Tree& tree, const Field& bt, Builder& out) {
  OfferBacktrace(out, TypeIsOption(tree, bt.ty), Builder().Ident("backtrace").Take());
}

void ProvideArm(const Enum& e, const Variant& v, Builder& out) {
  const syntax::Tree& tree = *e.tree;
  const Field* bt = BacktraceField(tree, v.fields);
  const Field* src = ProvideSourceField(v.fields, v.attrs.transparent.has_value());
  if (bt == nullptr) {
    VariantPath(e, v, out).Code("{..} => {}");
    return;
  }
  if (src != nullptr && src->member == bt->member) {
    BindingPattern(e, v, {{&bt->member, "source"}}, out);
    out.Code("=> { use ::torvane::__private::TorvaneProvide as _;");
    ForwardBindingToSource(tree, *src, out);
  } else if (src != nullptr && bt->attrs.backtrace == nullptr) {
    BindingPattern(e, v, {{&bt->member, "backtrace"}, {&src->member, "source"}}, out);
    out.Code("=> { use ::torvane::__private::TorvaneProvide as _;");
    ForwardBindingToSource(tree, *src, out);
    ProvideBoundBacktrace(tree, *bt, out);
  } else {
    BindingPattern(e, v, {{&bt->member, "backtrace"}}, out);
    out.Code("=> {");
    ProvideBoundBacktrace(tree, *bt, out);
  }
  out.Span(kCallSite).Close();
}

void EnumProvideMethod(const Enum& e, Builder& out) {
  auto no_backtrace = [&e](const Variant& v) {
    return BacktraceField(*e.tree, v.fields) == nullptr;
  };
  OpenProvide(out);
  out.Code("match self {");
  VariantArms(
      e, no_backtrace, [&](const Variant& v) { ProvideArm(e, v, out); }, kNoProvideRest, out);
  out.Close();
  CloseProvide(out);
}

}  // namespace

void StructErrorImpl(const Struct& s, const SplitGenerics& g, Builder& out) {
  InferredBounds bounds;
  Builder methods;
  Builder body;
  if (StructSourceBody(s, bounds, body)) {
    SourceSignature(methods);
    methods.Open(Delim::Brace).Code("use ::torvane::__private::AsDynError as _;");
    methods.Append(body.Take()).Close();
  }
  StructProvideMethod(s, methods);
  EmitErrorImpl(out, *s.tree, *s.generics, g, s.ident, bounds, methods.Take());
}

void EnumErrorImpl(const Enum& e, const SplitGenerics& g, Builder& out) {
  InferredBounds bounds;
  Builder methods;
  if (HasSource(e)) EnumSourceMethod(e, bounds, methods);
  if (HasBacktrace(e)) EnumProvideMethod(e, methods);
  EmitErrorImpl(out, *e.tree, *e.generics, g, e.ident, bounds, methods.Take());
}

}  // namespace torvane::derive
