#include "derive/emit.h"

#include "base/arena.h"
#include "derive/generics.h"

namespace torvane::derive {

using token::Builder;
using token::Delim;
using token::kCallSite;

namespace {

// Code every expansion emits, in tokens the compiler makes once.
constexpr token::FixedCode<4> kImplAttributes{"#[automatically_derived]"};
constexpr token::FixedCode<2> kPathSep{"::"};

}  // namespace

void PositionalBinding(const Member& member, Builder& out) {
  token::SpanScope keep(out, member.span);
  out.Ident(base::Arena::Current().InternDecimal("_", member.index));
}

void MemberTokens(const Member& member, Builder& out) {
  if (member.named) {
    out.Append(member.ident);
  } else {
    token::SpanScope keep(out, member.span);
    out.UnsuffixedInt(member.index);
  }
}

void SelfMember(Builder& out, const Member& member) {
  out.LocalName("self").Punct('.');
  MemberTokens(member, out);
}

Builder& VariantPath(const Enum& e, const Variant& v, Builder& out) {
  token::SpanScope keep(out, kCallSite);
  return out.Append(e.ident).Code(kPathSep).Append(v.ident);
}

namespace {

// Whether `a` is `#[allow(…)]` or `#[expect(…)]` of `deprecated` or `warnings`.
bool AllowsDeprecated(const syntax::Tree& tree, const syntax::Attribute& a) {
  const token::TokenStream& ts = tree.tokens;
  if (!a.path_is_ident || a.style != syntax::Attribute::Style::List) return false;
  if (!ts[a.path.begin].IsIdent("allow") && !ts[a.path.begin].IsIdent("expect")) return false;
  uint32_t end = a.args + ts[a.args].partner;
  for (uint32_t i = a.args + 1; i < end; i = token::Next(ts, i)) {
    if (i > a.args + 1 && ts[i - 1].IsPunct(':')) continue;  // a tool's lint
    if (ts[i].IsIdent("deprecated") || ts[i].IsIdent("warnings")) return true;
  }
  return false;
}

}  // namespace

bool HasDeprecated(const syntax::Tree& tree) {
  for (const syntax::Attribute& a : tree.attributes) {
    if (a.path_is_ident && tree.tokens[a.path.begin].IsIdent("deprecated")) return true;
    if (AllowsDeprecated(tree, a)) return true;
  }
  return false;
}

void ImplAttributes(Builder& out) { out.Code(kImplAttributes); }

void ResolveNamesAtCallSite(const syntax::Tree& tree, token::TokenStream& out, size_t from) {
  if (!HasDeprecated(tree)) return;
  for (size_t i = from; i < out.size(); ++i) {
    token::Token& t = out[i];
    // `crate` may stand for the input's `$crate`, which the bridge restores by its span;
    // `dyn`, a keyword in 2015 types too, keeps the input's edition.
    if (t.kind != token::Kind::Ident || t.IsIdent("crate") || t.IsIdent("dyn")) continue;
    // The call site's edition reserves these; in the input they can only be names (2015).
    if (t.IsIdent("async") || t.IsIdent("await") || t.IsIdent("try")) t.flag = 1;
    t.span = token::ResolvedAtCallSite(token::LocationOf(t.span));
    t.set_resolved_at(kCallSite);
  }
}

void EmitImpl(Builder& out, const SplitGenerics& generics, const token::CodeRun& trait,
              const token::TokenStream& trait_args, const token::Token& ident,
              const token::TokenStream& where_clause, const token::TokenStream& body) {
  out.Span(kCallSite);
  ImplAttributes(out);
  out.Ident("impl").Append(generics.impl_generics).Code(trait).Append(trait_args).Ident("for");
  out.Append(ident).Append(generics.type_generics).Append(where_clause);
  out.Open(Delim::Brace).Append(body).Close();
}

}  // namespace torvane::derive
