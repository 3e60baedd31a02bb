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
FromExtras FromExtrasOf(const syntax::Tree& tree, const base::Vector<Field>& fields) {
  return FromExtras{DistinctBacktraceField(tree, fields), LocationField(tree, fields)};
}

// `{ «from»: source, «backtrace»: ...capture(), «location»: ...caller(), }` (the backtrace
// and location entries only when given).
void FromInitializer(const syntax::Tree& tree, const Field& from, FromExtras extras, Builder& out) {
  const Field* backtrace = extras.backtrace;
  out.Open(Delim::Brace);
  MemberTokens(from.member, out);
  out.Punct(':');
  if (TypeIsOption(tree, from.ty)) {
    out.Code("::core::option::Option::Some(source)");
  } else {
    out.Ident("source");
  }
  out.Punct(',');
  if (backtrace != nullptr) {
    MemberTokens(backtrace->member, out);
    out.Punct(':');
    // At the field, so that a crate without std gets its one error there.
    token::SpanScope keep(out, token::ResolvedAtCallSite(MemberSpan(backtrace->member)));
    if (TypeIsOption(tree, backtrace->ty)) {
      out.Code("::core::option::Option::Some(::std::backtrace::Backtrace::capture()),");
    } else {
      out.Code("::core::convert::From::from(::std::backtrace::Backtrace::capture()),");
    }
  }
  if (extras.location != nullptr) {
    MemberTokens(extras.location->member, out);
    out.Punct(':');
    {
      // At the field's type, where a type that is no `core::panic::Location` is reported;
      // resolved at the call site, so that `::core` names the crate in every edition.
      token::SpanId type_span = tree.tokens[tree.type(extras.location->ty).tokens.begin].span;
      token::SpanScope at_type(out, token::ResolvedAtCallSite(type_span));
      out.Code(kLocationCaller);
    }
    out.Punct(',');
  }
  out.Close();
}

// The `From` implementation that builds «path» from the from field; `#[track_caller]`
// when it fills a location.
void EmitFromImpl(Builder& out, const syntax::Tree& tree, const SplitGenerics& generics,
                  const token::Token& ident, const token::TokenStream& path, const Field& from,
                  FromExtras extras) {
  token::TokenStream from_type = UnoptionalType(tree, from.ty);
  Builder args;
  args.Punct('<').Append(from_type).Punct('>');
  Builder body;
  if (extras.location != nullptr) body.Code(kTrackCaller);
  body.Code(kFromSignature).Append(from_type).Close();
  body.Code("-> Self").Open(Delim::Brace).Append(path);
  FromInitializer(tree, from, extras, body);
  body.Close();
  EmitImpl(out, generics, kFromTrait, args.Take(), ident, generics.where_clause, body.Take());
}

}  // namespace

void StructFromImpl(const Struct& s, const SplitGenerics& g, Builder& out) {
  if (const Field* from = FromField(s.fields)) {
    EmitFromImpl(out, *s.tree, g, s.ident, token::TokenStream{s.ident}, *from,
                 FromExtrasOf(*s.tree, s.fields));
  }
}

void EnumFromImpls(const Enum& e, const SplitGenerics& g, Builder& out) {
  for (const Variant& v : e.variants) {
    if (const Field* from = FromField(v.fields)) {
      Builder path;
      EmitFromImpl(out, *e.tree, g, e.ident, VariantPath(e, v, path).Take(), *from,
                   FromExtrasOf(*e.tree, v.fields));
    }
  }
}

}  // namespace torvane::derive
