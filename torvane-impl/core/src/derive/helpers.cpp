/*
 * Writes the pieces of generated code that the derived implementations are put together from: impl
 * blocks, method signatures, field patterns, initializers, and the source and provide expressions.
 * For a display pattern, `fields_read` first works out which fields the format needs, and
 * `binds_any` and `fields_pat` take its flags so that both judge a field alike. Functions that
 * write code relying on a trait also record the bound in an `InferredBounds`. Method bodies
 * therefore have to be generated before `emit_error_impl` or `emit_display_impl` renders the where
 * clause.
 */
#include "derive/helpers.h"

#include "base/arena.h"
#include "base/string.h"
#include "derive/generics.h"
#include "derive/prop.h"
#include "derive/span.h"

namespace torvane::derive {

using token::Builder;
using token::Delim;
using token::kCallSite;

namespace {

// Code every expansion emits, in tokens the compiler makes once.
constexpr token::FixedCode<4> kImplAttributes{"#[automatically_derived]"};
// The template number is the count of tokens, with `::` as two, and has to stay in step with the
// text: `fn from(source:` below is `fn`, `from`, `(`, `source` and `:`, hence 5.
constexpr token::FixedCode<31> kFmtSignature{
    "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result"};
constexpr token::FixedCode<35> kSourceSignature{
    "fn source(&self) -> ::core::option::Option<&(dyn " TORVANE_ERROR_TRAIT " + 'static)>"};
// Ends inside an open parenthesis that `some_source` closes after the value; `kFromSignature`
// leaves one open for `emit_from_impl` in the same way.
constexpr token::FixedCode<13> kSomeOpen{"::core::option::Option::Some("};
constexpr token::FixedCode<5> kFromSignature{"fn from(source:"};
constexpr token::FixedCode<4> kTrackCaller{"#[track_caller]"};
constexpr token::FixedCode<14> kLocationCaller{"::core::panic::Location::caller()"};
constexpr token::FixedCode<13> kUseAsDisplay{"use ::torvane::__private::AsDisplay as _;"};
constexpr token::FixedCode<4> kAsDynError{".as_dyn_error()"};
constexpr token::FixedCode<9> kErrorTrait{TORVANE_ERROR_TRAIT};
constexpr token::FixedCode<9> kDisplayTrait{"::core::fmt::Display"};
constexpr token::FixedCode<9> kFromTrait{"::core::convert::From"};

}  // namespace

// Goes by the spelling of the last segment, as a macro sees tokens and not resolved types:
// `std::option::Option<T>` and `Option<T>` both match `Option`, while an alias for it does not.
// Returns `kNone` unless there is exactly one argument and it is a type.
syntax::TypeId single_type_argument(const syntax::Tree& tree, syntax::TypeId id,
                                    base::StringView name) {
  const syntax::Type& ty = tree.peeled(id);
  if (ty.kind != syntax::TypeKind::Path || ty.count == 0) return syntax::kNone;
  const syntax::Segment& last = tree.segment(ty, ty.count - 1);
  if (!tree.tokens[last.ident].IsIdent(name)) return syntax::kNone;
  if (last.args != syntax::Segment::Args::Angle || last.arg_count != 1) return syntax::kNone;
  const syntax::GenericArg& arg = tree.arg(last, 0);
  return arg.kind == syntax::GenericArg::Kind::Type ? arg.type : syntax::kNone;
}

syntax::TypeId type_parameter_of_option(const syntax::Tree& tree, syntax::TypeId id) {
  return single_type_argument(tree, id, "Option");
}

bool type_is_option(const syntax::Tree& tree, syntax::TypeId ty) {
  return type_parameter_of_option(tree, ty) != syntax::kNone;
}

token::TokenStream type_tokens(const syntax::Tree& tree, syntax::TypeId ty) {
  token::Range r = tree.type(ty).tokens;
  return token::TokenStream(tree.tokens.begin() + r.begin, tree.tokens.begin() + r.end);
}

// Takes off one layer only: `Option<Option<E>>` gives `Option<E>`, and a type that is no `Option`
// comes back unchanged.
syntax::TypeId unoptional_type_id(const syntax::Tree& tree, syntax::TypeId ty) {
  syntax::TypeId inner = type_parameter_of_option(tree, ty);
  return inner != syntax::kNone ? inner : ty;
}

token::TokenStream unoptional_type(const syntax::Tree& tree, syntax::TypeId ty) {
  return type_tokens(tree, unoptional_type_id(tree, ty));
}

// Field 0 becomes `_0`, because a bare number cannot be bound in a pattern.
void positional_binding(const Member& member, Builder& out) {
  token::SpanScope keep(out, member.span);
  out.Ident(base::Arena::Current().InternDecimal("_", member.index));
}

// The result fits after a dot (`self.0`) and before a colon in a braced initializer (`0: source`).
// The integer has to be unsuffixed, as `0usize` is no field name.
void member_tokens(const Member& member, Builder& out) {
  if (member.named) {
    out.Append(member.ident);
  } else {
    token::SpanScope keep(out, member.span);
    out.UnsuffixedInt(member.index);
  }
}

namespace {

// Whether the identifier at `i` names an argument (`, name = value`) rather than a value.
bool is_argument_name(const token::TokenStream& args, size_t i) {
  // `, a = b` names an argument while `, a == b` compares a value; `==` arrives as two `=` tokens,
  // so the one after the first decides. At the start of the stream no comma is needed.
  if (i > 0 && !args[i - 1].IsPunct(',')) return false;
  if (i + 1 >= args.size() || !args[i + 1].IsPunct('=')) return false;
  return i + 2 >= args.size() || !args[i + 2].IsPunct('=');
}

// Marks the named field written `name`, or `r#name` when `raw_too`.
void mark_named(base::StringView name, const base::Vector<Field>& fields,
                base::Vector<bool>& read, bool raw_too = false) {
  for (size_t p = 0; p < fields.size(); ++p) {
    const Member& m = fields[p].member;
    if (!m.named) continue;
    // The text of a raw identifier keeps its `r#`, so `{type}` in a literal reaches the field
    // `r#type` only through the second test.
    base::StringView text = m.ident.text;
    if (text == name || (raw_too && text.size() == name.size() + 2 && text[0] == 'r' &&
                         text[1] == '#' && text.substr(2) == name)) {
      read[p] = true;
    }
  }
}

// Bytes from 0x80 up are parts of UTF-8 characters, and counting them keeps a non-ASCII name in
// one piece. The cast is needed because a signed `char` holds them as negative values.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The names a string literal among the arguments may capture inline, as in a nested
// `format!("{name}")`: each `{name` that is no escaped `{{`. A field it names is read, as
// when every field was bound.
void mark_captured(base::StringView literal, const base::Vector<Field>& fields,
                   base::Vector<bool>& read) {
  for (size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '{') continue;
    if (i + 1 < literal.size() && literal[i + 1] == '{') {
      // Steps over the second brace too, so that in `{{{name}` the third one still opens a
      // placeholder.
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < literal.size() && is_name_char(literal[end])) ++end;
    // `{}` and `{:?}` capture no name.
    if (end == i + 1) continue;
    mark_named(literal.substr(i + 1, end - i - 1), fields, read, /*raw_too=*/true);
    // The loop's own increment then lands just past the name: for `{ab}` at 0, `end` is 3, `i`
    // becomes 2 and the next character looked at is the `}`.
    i = end - 1;
  }
}

}  // namespace

// Gives one flag per field, in field order. `ExpandShorthand` has to run first, since it records
// `field_traits`. The search of the arguments may mark too much, such as a closure parameter that
// shares a field's name. That merely binds one more field, whereas a missed one would leave the
// user's expression with an unbound name.
base::Vector<bool> fields_read(const Display& display, const base::Vector<Field>& fields) {
  base::Vector<bool> read(fields.size(), false);
  for (const auto& [position, trait] : display.field_traits) read[position] = true;
  const token::TokenStream& args = display.args;
  for (size_t i = 0; i < args.size(); ++i) {
    const token::Token& t = args[i];
    if (t.kind == token::Kind::Literal && t.lit_kind() == token::LitKind::Str) {
      mark_captured(t.text, fields, read);
      continue;
    }
    // After a dot the identifier is a member of some other value: in `x.len()`, `len` does not
    // refer to a field's binding.
    if (t.kind != token::Kind::Ident || (i > 0 && args[i - 1].IsPunct('.'))) continue;
    // In `, name = name.trim()` the first `name` is a label and is skipped; the second follows
    // `=`, not a comma, and marks the field.
    if (is_argument_name(args, i)) continue;
    mark_named(t.text, fields, read);
  }
  return read;
}

namespace {

// How the display pattern binds a field: positional ones and those the display reads by
// their names, the source (which `source` reads) not at all, the others under a name
// beginning with `_`.
enum class Binding : uint8_t { Name, Rest, Throwaway };

Binding binding_of(const base::Vector<Field>& fields, const base::Vector<bool>& read,
                   size_t i) {
  if (!fields[i].member.named || read[i]) return Binding::Name;
  // Compares addresses, so `fields` has to be the vector itself and not a copy of its elements. A
  // source that the display reads has already returned `Name` above.
  return &fields[i] == source_field(fields) ? Binding::Rest : Binding::Throwaway;
}

}  // namespace

// False for an empty list, and when the only field is a named source that the display does not
// read.
bool binds_any(const base::Vector<Field>& fields, const base::Vector<bool>& read) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (binding_of(fields, read, i) != Binding::Rest) return true;
  }
  return false;
}

// With `code` read, `source` an unread source and `extra` unread, the pattern is `{ code, extra:
// __extra, .. }`. The underscores keep the compiler from warning about an unused variable. The
// first field decides between parentheses and braces for all, and an empty list gives `{}`.
void fields_pat(const base::Vector<Field>& fields, const base::Vector<bool>& read, Builder& out) {
  bool positional = !fields.empty() && !fields[0].member.named;
  out.Open(positional ? Delim::Paren : Delim::Brace);
  bool rest = false;
  bool first = true;
  for (size_t i = 0; i < fields.size(); ++i) {
    const Member& member = fields[i].member;
    Binding binding = binding_of(fields, read, i);
    if (binding == Binding::Rest) {
      rest = true;
      continue;
    }
    if (!first) out.Punct(',');
    first = false;
    if (positional) {
      positional_binding(member, out);
    } else if (binding == Binding::Name) {
      out.Append(member.ident);
    } else {
      base::String name("__");
      name.append(member.ident.text);
      out.Append(member.ident).Punct(':').Ident(base::Arena::Current().Intern(name));
    }
  }
  // Rust accepts `..` only at the end of a braced pattern, so it waits until the loop is done,
  // wherever the source stands among the fields.
  if (rest) {
    if (!first) out.Punct(',');
    out.Punct("..");
  }
  out.Close();
}

// Uses braces for tuple items as well, as in `{ 0: source, 1: … }`. A struct expression must list
// every field and only the source, backtrace and location are written here, so an item with a
// further field would not compile.
void from_initializer(const syntax::Tree& tree, const Field& from, FromExtras extras,
                      Builder& out) {
  const Field* backtrace = extras.backtrace;
  out.Open(Delim::Brace);
  member_tokens(from.member, out);
  out.Punct(':');
  // `emit_from_impl` takes the parameter without its `Option`, so an optional field needs the
  // `Some` put back.
  if (type_is_option(tree, from.ty)) {
    out.Code("::core::option::Option::Some(source)");
  } else {
    out.Ident("source");
  }
  out.Punct(',');
  if (backtrace != nullptr) {
    member_tokens(backtrace->member, out);
    out.Punct(':');
    // At the field, so that a crate without std gets its one error there.
    token::SpanScope keep(out, token::ResolvedAtCallSite(member_span(backtrace->member)));
    if (type_is_option(tree, backtrace->ty)) {
      out.Code("::core::option::Option::Some(::std::backtrace::Backtrace::capture()),");
    } else {
      // Going through `From` admits any field type that converts from a `Backtrace`, and
      // `Backtrace` itself, as every type converts from itself.
      out.Code("::core::convert::From::from(::std::backtrace::Backtrace::capture()),");
    }
  }
  if (extras.location != nullptr) {
    member_tokens(extras.location->member, out);
    out.Punct(':');
    {
      // At the field's type, where a type that is no `core::panic::Location` is reported;
      // resolved at the call site, so that `::core` names the crate in every edition.
      token::SpanScope at_type(out, token::ResolvedAtCallSite(
                                        tree.tokens[tree.type(extras.location->ty).tokens.begin].span));
      out.Code(kLocationCaller);
    }
    out.Punct(',');
  }
  out.Close();
}

// Importing the trait as `_` makes its methods callable without bringing in a name that could
// clash with the user's.
void use_as_display(bool uses_as_display, Builder& out) {
  if (uses_as_display) out.Code(kUseAsDisplay);
}

namespace {

// Whether `a` is `#[allow(…)]` or `#[expect(…)]` of `deprecated` or `warnings`.
bool allows_deprecated(const syntax::Tree& tree, const syntax::Attribute& a) {
  const token::TokenStream& ts = tree.tokens;
  if (!a.path_is_ident || a.style != syntax::Attribute::Style::List) return false;
  if (!ts[a.path.begin].IsIdent("allow") && !ts[a.path.begin].IsIdent("expect")) return false;
  // `partner` is a distance from the opening delimiter, so the sum is the index of the closing
  // one.
  uint32_t end = a.args + ts[a.args].partner;
  for (uint32_t i = a.args + 1; i < end; i = token::Next(ts, i)) {
    if (i > a.args + 1 && ts[i - 1].IsPunct(':')) continue;  // a tool's lint
    if (ts[i].IsIdent("deprecated") || ts[i].IsIdent("warnings")) return true;
  }
  return false;
}

}  // namespace

bool has_deprecated(const syntax::Tree& tree) {
  for (const syntax::Attribute& a : tree.attributes) {
    if (a.path_is_ident && tree.tokens[a.path.begin].IsIdent("deprecated")) return true;
    if (allows_deprecated(tree, a)) return true;
  }
  return false;
}

void impl_attributes(Builder& out) { out.Code(kImplAttributes); }

// Changes `out` in place from index `from` on, and does nothing unless `has_deprecated` finds an
// attribute.
void resolve_names_at_call_site(const syntax::Tree& tree, token::TokenStream& out,
                                size_t from) {
  if (!has_deprecated(tree)) return;
  for (size_t i = from; i < out.size(); ++i) {
    token::Token& t = out[i];
    // `crate` may stand for the input's `$crate`, which the bridge restores by its span;
    // `dyn`, a keyword in 2015 types too, keeps the input's edition.
    if (t.kind != token::Kind::Ident || t.IsIdent("crate") || t.IsIdent("dyn")) continue;
    // The call site's edition reserves these; in the input they can only be names (2015).
    if (t.IsIdent("async") || t.IsIdent("await") || t.IsIdent("try")) t.flag = 1;
    // Location and resolution are set apart: messages still point at the token's own place, while
    // the name is looked up at the call site.
    t.span = token::ResolvedAtCallSite(token::LocationOf(t.span));
    t.set_resolved_at(kCallSite);
  }
}


// Empty streams add nothing, so an item without generics comes out as `impl Trait for Name { … }`.
void emit_impl(Builder& out, const SplitGenerics& generics,
               const token::CodeRun& trait, const token::TokenStream& trait_args,
               const token::Token& ident, const token::TokenStream& where_clause,
               const token::TokenStream& body) {
  out.Span(kCallSite);
  impl_attributes(out);
  out.Ident("impl").Append(generics.impl_generics).Code(trait).Append(trait_args).Ident("for");
  out.Append(ident).Append(generics.type_generics).Append(where_clause);
  out.Open(Delim::Brace).Append(body).Close();
}

// Adds to `bounds` before rendering the clause, so the same object used for a later implementation
// would carry the `Self` bounds along.
void emit_error_impl(Builder& out, const syntax::Tree& tree, const syntax::Generics& generics,
                     const SplitGenerics& split, const token::Token& ident,
                     InferredBounds& bounds, const token::TokenStream& methods) {
  insert_self_bounds(tree, generics, bounds);
  emit_impl(out, split, kErrorTrait, {}, ident,
            bounds.augment_where_clause(tree, generics), methods);
}

void emit_display_impl(Builder& out, const syntax::Tree& tree, const syntax::Generics& generics,
                       const SplitGenerics& split, const token::Token& ident,
                       const InferredBounds& bounds, const token::TokenStream& method) {
  emit_impl(out, split, kDisplayTrait, {}, ident,
            bounds.augment_where_clause(tree, generics), method);
}

// A field of type `Option<E>` gives `impl From<E>`, so callers convert from the plain error. The
// where clause is the user's own, without inferred bounds.
void emit_from_impl(Builder& out, const syntax::Tree& tree, const SplitGenerics& generics,
                    const token::Token& ident, const token::TokenStream& path,
                    const Field& from, FromExtras extras) {
  token::TokenStream from_type = unoptional_type(tree, from.ty);
  Builder args;
  args.Punct('<').Append(from_type).Punct('>');
  Builder body;
  // Without this attribute `Location::caller()` would report a place inside the generated `from`
  // and not the code that called it.
  if (extras.location != nullptr) body.Code(kTrackCaller);
  body.Code(kFromSignature).Append(from_type).Close();
  body.Code("-> Self").Open(Delim::Brace).Append(path);
  from_initializer(tree, from, extras, body);
  body.Close();
  emit_impl(out, generics, kFromTrait, args.Take(), ident,
            generics.where_clause, body.Take());
}

FromExtras from_extras(const syntax::Tree& tree, const base::Vector<Field>& fields) {
  return FromExtras{distinct_backtrace_field(tree, fields), location_field(tree, fields)};
}

void insert_self_bounds(const syntax::Tree& tree, const syntax::Generics& generics,
                        InferredBounds& bounds) {
  // `Error` has `Debug` and `Display` as supertraits, and a generic item may have these only for
  // some arguments. Bounds on `Self` pass that condition on; an item without type parameters needs
  // none.
  if (!has_type_param(tree, generics)) return;
  bounds.insert(Builder().Ident("Self").Take(), Trait::Debug);
  bounds.insert(Builder().Ident("Self").Take(), Trait::Display);
}

void insert_display_bounds(const syntax::Tree& tree, const base::Vector<Field>& fields,
                           const base::Vector<base::Pair<uint32_t, Trait>>& traits,
                           InferredBounds& bounds) {
  for (const auto& [position, trait] : traits) {
    const Field& f = fields[position];
    // For `Box<Tree<T>>` in `enum Tree<T>`, a `Display` bound would depend on the very
    // implementation it stands on, a cycle the compiler cannot resolve. Bounds by other traits are
    // kept, as this implementation does not provide them.
    bool recursive = f.names_item && trait == Trait::Display;
    if (f.mentions_type_param && !recursive) bounds.insert(type_tokens(tree, f.ty), trait);
  }
}

void transparent_source(const syntax::Tree& tree, const Field& field,
                        token::SpanId keyword_span, const token::TokenStream& value,
                        InferredBounds& bounds, Builder& out) {
  // As for `Display`, an `Error` bound on a type that holds the item would depend on the
  // implementation being written.
  if (field.mentions_type_param && !field.names_item) {
    bounds.insert(type_tokens(tree, field.ty), Builder().Code(kErrorTrait).Take());
  }
  // Located at the keyword, resolved at the call site: the path resolves as the derive's
  // own code does, also in a 2015 crate.
  token::SpanScope keep(out, token::ResolvedAtCallSite(keyword_span));
  out.Code(TORVANE_ERROR_TRAIT "::source(").Append(value).Code(".as_dyn_error())");
}

void some_source(const syntax::Tree& tree, const Field& src, const token::TokenStream& value,
                 InferredBounds& bounds, Builder& out) {
  bool optional = type_is_option(tree, src.ty);
  if (src.mentions_type_param) {
    // `as_dyn_error` still needs the type to be `'static`.
    Builder bound;
    // The `Error` part is left out for a type that holds the item, again to avoid a cycle. The
    // bound goes on the type inside an `Option`: `Option<E>` gives `E: … + 'static`.
    if (src.names_item) {
      bound.Code("'static");
    } else {
      bound.Code(TORVANE_ERROR_TRAIT " + 'static");
    }
    bounds.insert(unoptional_type(tree, src.ty), bound.Take());
  }
  token::SpanScope keep(out, kCallSite);
  out.Code(kSomeOpen).Append(value);
  // `as_ref` borrows the content instead of moving it out, and `?` makes `source` return `None`
  // early for an empty field.
  if (optional) out.Span(member_span(src.member)).Code(".as_ref()?");
  out.Span(source_span(tree, src)).Code(kAsDynError);
  out.Span(kCallSite).Close();
}

void fmt_signature(Builder& out) {
  out.Code(kFmtSignature);
}

void source_signature(Builder& out) {
  out.Code(kSourceSignature);
}

// Leaves two braces open, the macro's own from the code text and the one for the body.
// `close_provide` closes both, so the two calls have to come in pairs.
void open_provide(Builder& out) {
  out.Span(kCallSite).Code("::torvane::__private::provide_method! { self, request,");
  out.Open(Delim::Brace);
}

void close_provide(Builder& out) { out.Span(kCallSite).Close().Close(); }

// A transparent item must have a field, since the first one is taken without a check.
const Field* provide_source_field(const base::Vector<Field>& fields, bool transparent) {
  return transparent ? &fields[0] : source_field(fields);
}

// An optional value gives `if let Some(source) = value { source.torvane_provide(request); }`, so
// `None` provides nothing; otherwise the call is made on `value` directly.
void forward_request(Builder& out, bool optional, const token::TokenStream& value,
                     token::SpanId span) {
  token::SpanScope keep(out, token::ResolvedAtCallSite(span));
  if (optional) {
    out.Code("if let ::core::option::Option::Some(source) =").Append(value);
    out.Code("{ source.torvane_provide(");
  } else {
    out.Append(value).Code(".torvane_provide(");
  }
  // `request` has to resolve where `open_provide` wrote it, at the call site; the span is then set
  // back for the closing tokens.
  out.Span(kCallSite).Ident("request").Span(span).Code(");");
  if (optional) out.Close();
}

// For an optional field the call sits in an `if let` and passes the unwrapped `backtrace`, so
// `None` offers nothing. The last `Close` matches the brace opened in the code text.
void offer_backtrace(Builder& out, bool optional, const token::TokenStream& value) {
  out.Span(kCallSite);
  if (optional) {
    out.Code("if let ::core::option::Option::Some(backtrace) =").Append(value).Code("{");
  }
  out.Code("::torvane::__private::provide_backtrace(request,");
  out.Append(optional ? Builder().Ident("backtrace").Take() : value).Code(");");
  if (optional) out.Close();
}

}  // namespace torvane::derive
