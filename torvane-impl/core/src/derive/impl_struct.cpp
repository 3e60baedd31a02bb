// The implementations for a struct: the error trait with `source` and `provide`,
// `Display` from a format string or by forwarding, and `From` for a `#[from]` field.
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

// `self.«member»` with the builder's span on `self` and the dot; `self` resolves at the
// call site, where the method's receiver is.
void self_member(Builder& out, const Member& member) {
  out.LocalName("self").Punct('.');
  member_tokens(member, out);
}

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

// The body of `fmt` and the traits it formats fields with; false when the struct has no
// display of its own.
bool struct_display_body(const Struct& s, base::Vector<base::Pair<uint32_t, Trait>>& traits,
                  Builder& out) {
  if (s.attrs.transparent) {
    traits.push_back({0, Trait::Display});
    out.Code("::core::fmt::Display::fmt(&");
    self_member(out, s.fields[0].member);
    out.Code(", __formatter)");
    return true;
  }
  if (!s.attrs.display) return false;
  const Display& d = *s.attrs.display;
  traits = d.field_traits;
  use_as_display(d.uses_as_display, out);
  base::Vector<bool> read = fields_read(d, s.fields);
  if (binds_any(s.fields, read)) {
    out.Code("let Self");
    fields_pat(s.fields, read, out);
    out.Code("= self;");
  }
  render_display(d, out);
  return true;
}

void struct_display_impl(const Struct& s, const SplitGenerics& g, Builder& out) {
  base::Vector<base::Pair<uint32_t, Trait>> traits;
  Builder body;
  if (!struct_display_body(s, traits, body)) return;
  InferredBounds bounds;
  insert_display_bounds(*s.tree, s.fields, traits, bounds);
  Builder method;
  fmt_signature(method);
  method.Open(Delim::Brace).Append(body.Take()).Close();
  emit_display_impl(out, *s.tree, *s.generics, g, s.ident, bounds, method.Take());
}

}  // namespace

TokenStream impl_struct(Struct s) {
  const syntax::Tree& tree = *s.tree;
  SplitGenerics g = split_for_impl(tree, *s.generics);
  InferredBounds error_bounds;
  Builder methods;
  Builder body;
  if (struct_source_body(s, error_bounds, body)) {
    source_signature(methods);
    methods.Open(Delim::Brace).Code("use ::torvane::__private::AsDynError as _;");
    methods.Append(body.Take()).Close();
  }
  struct_provide_method(s, methods);
  Builder out;
  out.Reserve(kTypicalImplTokens);
  emit_error_impl(out, tree, *s.generics, g, s.ident, error_bounds, methods.Take());
  struct_display_impl(s, g, out);
  if (const Field* from = from_field(s.fields)) {
    emit_from_impl(out, tree, g, s.ident, TokenStream{s.ident}, *from,
                   from_extras(tree, s.fields));
  }
  return out.Take();
}

}  // namespace torvane::derive
