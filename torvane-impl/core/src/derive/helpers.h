// Small pieces both generators share: field patterns, optional types, the `From`
// initializer and the display-adapter import.
#pragma once

#include "base/vector.h"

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

// The `T` of `«name»<T>` (any path prefix), or kNone.
syntax::TypeId single_type_argument(const syntax::Tree& tree, syntax::TypeId ty,
                                    base::StringView name);
// The `T` of `Option<T>` (any path prefix), or kNone.
syntax::TypeId type_parameter_of_option(const syntax::Tree& tree, syntax::TypeId ty);
bool type_is_option(const syntax::Tree& tree, syntax::TypeId ty);
// The `Option` argument when there is one, else the type itself: what a `From` converts
// from.
syntax::TypeId unoptional_type_id(const syntax::Tree& tree, syntax::TypeId ty);
// The `Option` argument's tokens when there is one, else the type's own.
token::TokenStream unoptional_type(const syntax::Tree& tree, syntax::TypeId ty);
token::TokenStream type_tokens(const syntax::Tree& tree, syntax::TypeId ty);

// Which of `fields` a display reads: those its placeholders format and the named ones its
// arguments name (the field references `.name` included). Positional fields are always
// bound as `_N`, which may go unused.
base::Vector<bool> fields_read(const Display& display, const base::Vector<Field>& fields);
// `{}`, `{ a, b }`, `{ a, __b, .. }` or `(_0, _1)`: binds the fields by reference under
// the names the display arguments use. A named field that `read` does not mark is left to
// `..` when it is the source (which `source` reads), else bound as `«name»: __«name»`: a
// name that begins with `_` may go unused, and the field counts as read, as it does in a
// hand-written `Display` that destructures the value.
void fields_pat(const base::Vector<Field>& fields, const base::Vector<bool>& read,
                token::Builder& out);
// Whether `fields_pat` binds any field.
bool binds_any(const base::Vector<Field>& fields, const base::Vector<bool>& read);
// `_N` with the index's span, the binding of a positional field.
void positional_binding(const Member& member, token::Builder& out);
// A member as written after `self.` or before `:` in a struct expression.
void member_tokens(const Member& member, token::Builder& out);

// The fields a `From` conversion fills besides its source: the backtrace it captures
// and the location of its caller, each none when the struct or variant has none.
struct FromExtras {
  const Field* backtrace = nullptr;
  const Field* location = nullptr;
};

// `{ «from»: source, «backtrace»: ...capture(), «location»: ...caller(), }` (the backtrace
// and location entries only when given).
void from_initializer(const syntax::Tree& tree, const Field& from, FromExtras extras,
                      token::Builder& out);

// `use ::torvane::__private::AsDisplay as _;` when `uses_as_display`, else nothing.
void use_as_display(bool uses_as_display, token::Builder& out);

// Whether the item, one of its variants or fields carries `#[deprecated]`, or allows
// the lint (`allow` or `expect` of `deprecated` or `warnings`): it may name deprecated types.
bool has_deprecated(const syntax::Tree& tree);
// `#[automatically_derived]`, opening every implementation. No lint is allowed, so that
// crates that forbid lints can derive.
void impl_attributes(token::Builder& out);
// When `has_deprecated`, which derived code then may name, makes every
// identifier of `out` from index `from` on resolve names at the call site, located where
// it is: rustc reports no use of a deprecated item from a derive's own expansion, so the
// code warns no more than the built-in derives do, and needs no `#[allow(deprecated)]`,
// which a crate that forbids the lint rejects.
void resolve_names_at_call_site(const syntax::Tree& tree, token::TokenStream& out,
                                size_t from = 0);


struct SplitGenerics;
class InferredBounds;

// `«attributes» impl «impl generics» «trait» for «ident» «type generics» «where» { «body» }`.
void emit_impl(token::Builder& out, const SplitGenerics& generics,
               const token::CodeRun& trait, const token::TokenStream& trait_args,
               const token::Token& ident, const token::TokenStream& where_clause,
               const token::TokenStream& body);

// `impl ::core::error::Error for ...` around `methods`, with the inferred bounds and, for a
// generic item, the `Self` bounds after them.
void emit_error_impl(token::Builder& out, const syntax::Tree& tree,
                     const syntax::Generics& generics, const SplitGenerics& split,
                     const token::Token& ident, InferredBounds& bounds,
                     const token::TokenStream& methods);
// `impl ::core::fmt::Display for ...` around the `fmt` method, with the inferred bounds.
void emit_display_impl(token::Builder& out, const syntax::Tree& tree,
                       const syntax::Generics& generics, const SplitGenerics& split,
                       const token::Token& ident, const InferredBounds& bounds,
                       const token::TokenStream& method);

// The `From` implementation that builds «path» from the from field; `#[track_caller]`
// when it fills a location.
void emit_from_impl(token::Builder& out, const syntax::Tree& tree, const SplitGenerics& generics,
                    const token::Token& ident, const token::TokenStream& path,
                    const Field& from, FromExtras extras);
// The extras of the conversion from the from field of `fields`.
FromExtras from_extras(const syntax::Tree& tree, const base::Vector<Field>& fields);

// Inserts `Self: ::core::fmt::Debug + ::core::fmt::Display` when the item declares a
// type parameter: the error implementation of a generic item needs both.
void insert_self_bounds(const syntax::Tree& tree, const syntax::Generics& generics,
                        InferredBounds& bounds);
// Inserts, for each (position, trait) a display formats fields with, the trait as a bound
// of the field's type when that type mentions a type parameter (`Display` not on a type
// that names the item itself).
void insert_display_bounds(const syntax::Tree& tree, const base::Vector<Field>& fields,
                           const base::Vector<base::Pair<uint32_t, Trait>>& traits,
                           InferredBounds& bounds);

// The source of a transparent item, its one field's own source:
// `::core::error::Error::source(«field».as_dyn_error())`, where `field` is the field's
// value; the tokens it creates are located at the `transparent` keyword and resolve at the
// call site. A field type that mentions a type parameter gets the bound of the error
// trait, unless it names the item itself.
void transparent_source(const syntax::Tree& tree, const Field& field,
                        token::SpanId keyword_span, const token::TokenStream& value,
                        InferredBounds& bounds, token::Builder& out);
// The source field as the error it is: `::core::option::Option::Some(«value».as_dyn_error())`,
// with `.as_ref()?` before `.as_dyn_error()` for an optional field. `.as_ref()?` carries
// the member's span and `.as_dyn_error()` the source span, so that a type error points at
// the field or attribute; the wrapper keeps the call site. A field type that mentions a
// type parameter gets the bound `::core::error::Error + 'static` on its unoptional type,
// only `'static` when it names the item itself.
void some_source(const syntax::Tree& tree, const Field& src, const token::TokenStream& value,
                 InferredBounds& bounds, token::Builder& out);

// `fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result`.
void fmt_signature(token::Builder& out);
// `fn source(&self) -> ::core::option::Option<&(dyn ::core::error::Error + 'static)>`.
void source_signature(token::Builder& out);
// The `provide` method goes through the runtime's `provide_method!`, which writes
// `fn provide<'_request>(&'_request self, request: &mut ::core::error::Request<'_request>)`
// around the body in the runtime's own context, where `error_generic_member_access` is
// enabled: user crates need no feature gate for a derived `provide`. `open_provide`
// leaves the body's brace open; `close_provide` closes it and the invocation.
void open_provide(token::Builder& out);
void close_provide(token::Builder& out);
// The field a `provide` request is forwarded to: the one field of a transparent struct or
// variant (an error, whatever its attributes), else the source field, if any.
const Field* provide_source_field(const base::Vector<Field>& fields, bool transparent);
// Offers the request to a source error: `if let ::core::option::Option::Some(source) =
// «value» { source.torvane_provide(request); }` for an optional source, else
// `«value».torvane_provide(request);`. The tokens it creates are located at `span` (the
// source member's) and resolve at the call site; `request` keeps the call site.
void forward_request(token::Builder& out, bool optional, const token::TokenStream& value,
                     token::SpanId span);
// Offers a backtrace: `::torvane::__private::provide_backtrace(request, «value»);`, inside
// `if let ::core::option::Option::Some(backtrace) = «value» { … }` for an optional one.
// Call-site spans.
void offer_backtrace(token::Builder& out, bool optional, const token::TokenStream& value);

}  // namespace torvane::derive
