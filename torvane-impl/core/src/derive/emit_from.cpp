#include "derive/emit_from.h"

#include "derive/emit.h"
#include "derive/generics.h"
#include "derive/prop.h"

namespace torvane::derive {

namespace {

using token::Builder;
using token::Delim;

// Code every conversion emits, in tokens the compiler makes once.
constexpr token::FixedCode<5> kFromSignature{"fn from(source:"};
constexpr token::FixedCode<4> kTrackCaller{"#[track_caller]"};
constexpr token::FixedCode<14> kLocationCaller{"::core::panic::Location::caller()"};
constexpr token::FixedCode<9> kFromTrait{"::core::convert::From"};

// The fields a `From` conversion fills besides its source: the backtrace it captures
// and the location of its caller, each none when the struct or variant has none.
struct FromExtras {
  const Field* backtrace = nullptr;
  const Field* location = nullptr;
};

// The extras of the conversion from the from field of `fields`.
FromExtras from_extras(const syntax::Tree& tree, const base::Vector<Field>& fields) {
  return FromExtras{distinct_backtrace_field(tree, fields), location_field(tree, fields)};
}

// `{ «from»: source, «backtrace»: ...capture(), «location»: ...caller(), }` (the backtrace
// and location entries only when given).
void from_initializer(const syntax::Tree& tree, const Field& from, FromExtras extras,
                      Builder& out) {
  const Field* backtrace = extras.backtrace;
  out.Open(Delim::Brace);
  member_tokens(from.member, out);
  out.Punct(':');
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
      out.Code("::core::convert::From::from(::std::backtrace::Backtrace::capture()),");
    }
  }
  if (extras.location != nullptr) {
    member_tokens(extras.location->member, out);
    out.Punct(':');
    {
      // At the field's type, where a type that is no `core::panic::Location` is reported.
      token::SpanScope at_type(out, tree.tokens[tree.type(extras.location->ty).tokens.begin].span);
      out.Code(kLocationCaller);
    }
    out.Punct(',');
  }
  out.Close();
}

// The `From` implementation that builds «path» from the from field; `#[track_caller]`
// when it fills a location.
void emit_from_impl(Builder& out, const syntax::Tree& tree, const SplitGenerics& generics,
                    const token::Token& ident, const token::TokenStream& path,
                    const Field& from, FromExtras extras) {
  token::TokenStream from_type = unoptional_type(tree, from.ty);
  Builder args;
  args.Punct('<').Append(from_type).Punct('>');
  Builder body;
  if (extras.location != nullptr) body.Code(kTrackCaller);
  body.Code(kFromSignature).Append(from_type).Close();
  body.Code("-> Self").Open(Delim::Brace).Append(path);
  from_initializer(tree, from, extras, body);
  body.Close();
  emit_impl(out, tree, generics, kFromTrait, args.Take(), ident,
            generics.where_clause, body.Take());
}

}  // namespace

void struct_from_impl(const Struct& s, const SplitGenerics& g, Builder& out) {
  if (const Field* from = from_field(s.fields)) {
    emit_from_impl(out, *s.tree, g, s.ident, token::TokenStream{s.ident}, *from,
                   from_extras(*s.tree, s.fields));
  }
}

void enum_from_impls(const Enum& e, const SplitGenerics& g, Builder& out) {
  for (const Variant& v : e.variants) {
    if (const Field* from = from_field(v.fields)) {
      Builder path;
      emit_from_impl(out, *e.tree, g, e.ident, variant_path(e, v, path).Take(), *from,
                     from_extras(*e.tree, v.fields));
    }
  }
}

}  // namespace torvane::derive
