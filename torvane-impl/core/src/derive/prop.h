// Field roles: which field is the source, the one converted from, the backtrace; what an
// enum needs as a whole; and the field types the roles look at. Pure queries over the
// model; the first field wins ties.
#pragma once

#include "base/string_view.h"
#include "base/vector.h"

#include "derive/ast.h"

namespace torvane::derive {

const Field* FromField(const base::Vector<Field>& fields);
const Field* SourceField(const base::Vector<Field>& fields);
// The field a `provide` request is forwarded to: the one field of a transparent struct or
// variant (an error, whatever its attributes), else the source field, if any.
const Field* ProvideSourceField(const base::Vector<Field>& fields, bool transparent);
const Field* BacktraceField(const syntax::Tree& tree, const base::Vector<Field>& fields);
// The backtrace field unless it is the from field itself.
const Field* DistinctBacktraceField(const syntax::Tree& tree, const base::Vector<Field>& fields);

// The field a `From` conversion fills with the caller's location: the first for which
// `IsLocation` holds.
const Field* LocationField(const syntax::Tree& tree, const base::Vector<Field>& fields);
// A field without `#[from]`, `#[source]` or `#[backtrace]` whose type names a `Location`.
bool IsLocation(const syntax::Tree& tree, const Field& field);

// The `T` of `«name»<T>` (any path prefix), or kNone.
syntax::TypeId SingleTypeArgument(const syntax::Tree& tree, syntax::TypeId ty,
                                  base::StringView name);
// The `T` of `Option<T>` (any path prefix), or kNone.
syntax::TypeId TypeParameterOfOption(const syntax::Tree& tree, syntax::TypeId ty);
bool TypeIsOption(const syntax::Tree& tree, syntax::TypeId ty);
// The `Option` argument when there is one, else the type itself: what a `From` converts
// from.
syntax::TypeId UnoptionalTypeId(const syntax::Tree& tree, syntax::TypeId ty);
// The `Option` argument's tokens when there is one, else the type's own.
token::TokenStream UnoptionalType(const syntax::Tree& tree, syntax::TypeId ty);
token::TokenStream TypeTokens(const syntax::Tree& tree, syntax::TypeId ty);
// A path type whose last segment is `Location`, by value or behind a reference: what a
// conversion's location field is declared as, right or wrong.
bool TypeNamesLocation(const syntax::Tree& tree, syntax::TypeId ty);
// `&'static Location<'static>` (any path ending in `Location`; `<'static>` may be left
// out, for rustc to ask for): the type `Location::caller()` returns.
bool TypeIsLocation(const syntax::Tree& tree, syntax::TypeId ty);

// Whether the lifetime whose `'` is token `quote` (kNone for none) is `'static`; the `'`
// may sit in an invisible group, the name follows it.
bool LifetimeIsStatic(const syntax::Tree& tree, uint32_t quote);

// A path type whose last segment is `Backtrace` without generic arguments.
bool TypeIsBacktrace(const syntax::Tree& tree, syntax::TypeId ty);
bool IsBacktrace(const syntax::Tree& tree, const Field& field);
// What a `#[backtrace]` field that is not the source may hold: `Backtrace`, or an
// `Option`, `Box`, `Arc` or `Rc` of one. `provide` offers a reference to the backtrace
// (through the pointer) and `From` fills the field from a captured one.
bool HoldsBacktrace(const syntax::Tree& tree, syntax::TypeId ty);
// The `source` of `#[source]`, else the `from` of `#[from]`, else the member's span.
token::SpanId SourceSpan(const syntax::Tree& tree, const Field& field);

bool HasSource(const Enum& e);
bool HasDisplay(const Enum& e);
bool HasBacktrace(const Enum& e);

}  // namespace torvane::derive
