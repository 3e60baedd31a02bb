// What every generated implementation shares: the implementation header with its
// attributes, and the members of fields and paths of variants as generated code names
// them.
#pragma once

#include "derive/ast.h"
#include "token/builder.h"

// The error trait, by its absolute path: `core`'s from Rust 1.81 on, where std re-exports
// it and `#![no_std]` crates can name it, else std's. torvane-impl's build script defines
// TORVANE_ERROR_IN_CORE=0 when the rustc that builds the derive (and so runs it) is older.
#ifndef TORVANE_ERROR_IN_CORE
#define TORVANE_ERROR_IN_CORE 1
#endif
#if TORVANE_ERROR_IN_CORE
#define TORVANE_ERROR_TRAIT "::core::error::Error"
#else
#define TORVANE_ERROR_TRAIT "::std::error::Error"
#endif

namespace torvane::derive {

struct SplitGenerics;

// `=>`, between a pattern and its arm, in tokens the compiler makes once.
inline constexpr token::FixedCode<2> kArrow{"=>"};

// `_N` with the index's span, the binding of a positional field.
void PositionalBinding(const Member& member, token::Builder& out);
// A member as written after `self.` or before `:` in a struct expression.
void MemberTokens(const Member& member, token::Builder& out);
// `self.«member»` with the builder's span on `self` and the dot; `self` resolves at the
// call site, where the method's receiver is.
void SelfMember(token::Builder& out, const Member& member);
// `«Enum»::«Variant»`, the `::` at the call site.
token::Builder& VariantPath(const Enum& e, const Variant& v, token::Builder& out);

// Whether the item, one of its variants or fields carries `#[deprecated]`, or allows
// the lint (`allow` or `expect` of `deprecated` or `warnings`): it may name deprecated types.
bool HasDeprecated(const syntax::Tree& tree);
// `#[automatically_derived]`, opening every implementation. No lint is allowed, so that
// crates that forbid lints can derive.
void ImplAttributes(token::Builder& out);
// When `HasDeprecated`, which derived code then may name, makes every identifier of `out`
// from index `from` on resolve names at the call site, located where it is: rustc reports
// no use of a deprecated item from a derive's own expansion, so the code warns no more
// than the built-in derives do, and needs no `#[allow(deprecated)]`, which a crate that
// forbids the lint rejects.
void ResolveNamesAtCallSite(const syntax::Tree& tree, token::TokenStream& out, size_t from = 0);

// `«attributes» impl «impl generics» «trait» for «ident» «type generics» «where» { «body» }`.
void EmitImpl(token::Builder& out, const SplitGenerics& generics, const token::CodeRun& trait,
              const token::TokenStream& trait_args, const token::Token& ident,
              const token::TokenStream& where_clause, const token::TokenStream& body);

}  // namespace torvane::derive
