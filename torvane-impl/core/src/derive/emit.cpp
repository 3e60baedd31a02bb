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
constexpr token::FixedCode<7> kAllowDeprecated{"#[allow(deprecated)]"};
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

bool HasDeprecated(const syntax::Tree& tree) {
  for (const syntax::Attribute& a : tree.attributes) {
    if (a.path_is_ident && tree.tokens[a.path.begin].IsIdent("deprecated")) return true;
  }
  return false;
}

void ImplAttributes(const syntax::Tree& tree, Builder& out) {
  if (HasDeprecated(tree)) out.Code(kAllowDeprecated);
  out.Code(kImplAttributes);
}

void EmitImpl(Builder& out, const syntax::Tree& tree, const SplitGenerics& generics,
              const token::CodeRun& trait, const token::TokenStream& trait_args,
              const token::Token& ident, const token::TokenStream& where_clause,
              const token::TokenStream& body) {
  out.Span(kCallSite);
  ImplAttributes(tree, out);
  out.Ident("impl").Append(generics.impl_generics).Code(trait).Append(trait_args).Ident("for");
  out.Append(ident).Append(generics.type_generics).Append(where_clause);
  out.Open(Delim::Brace).Append(body).Close();
}

}  // namespace torvane::derive
