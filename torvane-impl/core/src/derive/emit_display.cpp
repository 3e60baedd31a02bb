#include "derive/emit_display.h"

#include "base/arena.h"
#include "base/string.h"
#include "derive/emit.h"
#include "derive/generics.h"
#include "derive/prop.h"

namespace torvane::derive {

namespace {

using token::Builder;
using token::Delim;
using token::kCallSite;

// Code every display emits, in tokens the compiler makes once.
constexpr token::FixedCode<31> kFmtSignature{
    "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result"};
constexpr token::FixedCode<13> kUseAsDisplay{"use ::torvane::__private::AsDisplay as _;"};
constexpr token::FixedCode<9> kDisplayTrait{"::core::fmt::Display"};
constexpr token::FixedCode<10> kWriteOpen{"::core::write!(__formatter,"};
constexpr token::FixedCode<4> kWriteStrOpen{"__formatter.write_str("};

// Whether the identifier at `i` names an argument (`, name = value`) rather than a value.
bool IsArgumentName(const token::TokenStream& args, size_t i) {
  if (i > 0 && !args[i - 1].IsPunct(',')) return false;
  if (i + 1 >= args.size() || !args[i + 1].IsPunct('=')) return false;
  return i + 2 >= args.size() || !args[i + 2].IsPunct('=');
}

// Marks the named field written `name`, or `r#name` when `raw_too`.
void MarkNamed(base::StringView name, const base::Vector<Field>& fields, base::Vector<bool>& read,
               bool raw_too = false) {
  for (size_t p = 0; p < fields.size(); ++p) {
    const Member& m = fields[p].member;
    if (!m.named) continue;
    base::StringView text = m.ident.text;
    if (text == name || (raw_too && text.size() == name.size() + 2 && text[0] == 'r' &&
                         text[1] == '#' && text.substr(2) == name)) {
      read[p] = true;
    }
  }
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The names a string literal among the arguments may capture inline, as in a nested
// `format!("{name}")`: each `{name` that is no escaped `{{`. A field it names is read, as
// when every field was bound.
void MarkCaptured(base::StringView literal, const base::Vector<Field>& fields,
                  base::Vector<bool>& read) {
  for (size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '{') continue;
    if (i + 1 < literal.size() && literal[i + 1] == '{') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < literal.size() && IsNameChar(literal[end])) ++end;
    if (end == i + 1) continue;
    MarkNamed(literal.substr(i + 1, end - i - 1), fields, read, /*raw_too=*/true);
    i = end - 1;
  }
}

// Which of `fields` a display reads: those its placeholders format and the named ones its
// arguments name (the field references `.name` included). Positional fields are always
// bound as `_N`, which may go unused.
base::Vector<bool> FieldsRead(const Display& display, const base::Vector<Field>& fields) {
  base::Vector<bool> read(fields.size(), false);
  for (const auto& [position, trait] : display.field_traits) read[position] = true;
  const token::TokenStream& args = display.args;
  for (size_t i = 0; i < args.size(); ++i) {
    const token::Token& t = args[i];
    if (t.kind == token::Kind::Literal && t.lit_kind() == token::LitKind::Str) {
      MarkCaptured(t.text, fields, read);
      continue;
    }
    if (t.kind != token::Kind::Ident || (i > 0 && args[i - 1].IsPunct('.'))) continue;
    if (IsArgumentName(args, i)) continue;
    MarkNamed(t.text, fields, read);
  }
  return read;
}

// How the display pattern binds a field: those the display reads by their names (`_N` for
// a positional one), the source (which `source` reads) not at all, the other named ones
// under a name beginning with `_` and the other positional ones as `_N`.
enum class Binding : uint8_t { Name, Rest, Throwaway };

Binding BindingOf(const base::Vector<Field>& fields, const base::Vector<bool>& read, size_t i) {
  if (read[i]) return Binding::Name;
  if (&fields[i] == SourceField(fields)) return Binding::Rest;
  return fields[i].member.named ? Binding::Throwaway : Binding::Name;
}

// Whether `FieldsPat` binds any field.
bool BindsAny(const base::Vector<Field>& fields, const base::Vector<bool>& read) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (BindingOf(fields, read, i) != Binding::Rest) return true;
  }
  return false;
}

// `{}`, `{ a, b }`, `{ a, __b, .. }`, `(_0, _1)` or `(_, _1)`: binds the fields by
// reference under the names the display arguments use. A field that `read` does not mark
// is not bound when it is the source (which `source` reads): `..` for a named one, `_` for
// a positional one; else it is bound as `«name»: __«name»` or `_N`: a name that begins
// with `_` may go unused, and the field counts as read, as it does in a hand-written
// `Display` that destructures the value.
void FieldsPat(const base::Vector<Field>& fields, const base::Vector<bool>& read, Builder& out) {
  bool positional = !fields.empty() && !fields[0].member.named;
  out.Open(positional ? Delim::Paren : Delim::Brace);
  bool rest = false;
  bool first = true;
  for (size_t i = 0; i < fields.size(); ++i) {
    const Member& member = fields[i].member;
    Binding binding = BindingOf(fields, read, i);
    if (binding == Binding::Rest && !positional) {
      rest = true;
      continue;
    }
    if (!first) out.Punct(',');
    first = false;
    if (binding == Binding::Rest) {
      token::SpanScope keep(out, member.span);
      out.Ident("_");
    } else if (positional) {
      PositionalBinding(member, out);
    } else if (binding == Binding::Name) {
      out.Append(member.ident);
    } else {
      base::String name("__");
      name.append(member.ident.text);
      out.Append(member.ident).Punct(':').Ident(base::Arena::Current().Intern(name));
    }
  }
  if (rest) {
    if (!first) out.Punct(',');
    out.Punct("..");
  }
  out.Close();
}

// `use ::torvane::__private::AsDisplay as _;` when `uses_as_display`, else nothing.
void UseAsDisplay(bool uses_as_display, Builder& out) {
  if (uses_as_display) out.Code(kUseAsDisplay);
}

// `::core::write!(__formatter, «format»«args»)` or `__formatter.write_str(«format»)`.
void RenderDisplay(const Display& display, Builder& out) {
  if (display.needs_formatting) {
    out.Span(kCallSite).Code(kWriteOpen).Append(display.format).Append(display.args);
    out.Close();
  } else {
    out.Span(kCallSite).Code(kWriteStrOpen).Append(display.format).Close();
  }
}

// Inserts, for each (position, trait) a display formats fields with, the trait as a bound
// of the field's type when that type mentions a type parameter (`Display` not on a type
// that names the item itself).
void InsertDisplayBounds(const syntax::Tree& tree, const base::Vector<Field>& fields,
                         const base::Vector<base::Pair<uint32_t, Trait>>& traits,
                         InferredBounds& bounds) {
  for (const auto& [position, trait] : traits) {
    const Field& f = fields[position];
    bool recursive = f.names_item && trait == Trait::Display;
    if (f.mentions_type_param && !recursive) bounds.Insert(TypeTokens(tree, f.ty), trait);
  }
}

// `impl ::core::fmt::Display for ...` around the `fmt` method, with the inferred bounds.
void EmitDisplayImpl(Builder& out, const syntax::Tree& tree, const syntax::Generics& generics,
                     const SplitGenerics& split, const token::Token& ident,
                     const InferredBounds& bounds, const token::TokenStream& method) {
  EmitImpl(out, split, kDisplayTrait, {}, ident, bounds.AugmentWhereClause(tree, generics), method);
}

// The body of `fmt` and the traits it formats fields with; false when the struct has no
// display of its own.
bool StructDisplayBody(const Struct& s, base::Vector<base::Pair<uint32_t, Trait>>& traits,
                       Builder& out) {
  if (s.attrs.transparent) {
    traits.push_back({0, Trait::Display});
    out.Code("::core::fmt::Display::fmt(&");
    SelfMember(out, s.fields[0].member);
    out.Code(", __formatter)");
    return true;
  }
  if (!s.attrs.display) return false;
  const Display& d = *s.attrs.display;
  traits = d.field_traits;
  UseAsDisplay(d.uses_as_display, out);
  base::Vector<bool> read = FieldsRead(d, s.fields);
  if (BindsAny(s.fields, read)) {
    out.Code("let Self");
    FieldsPat(s.fields, read, out);
    out.Code("= self;");
  }
  RenderDisplay(d, out);
  return true;
}

// One display arm; its bounds go into `bounds`.
void DisplayArm(const Enum& e, const Variant& v, InferredBounds& bounds, Builder& out) {
  VariantPath(e, v, out.Span(kCallSite));
  base::Vector<bool> read(v.fields.size(), false);
  if (v.attrs.display) {
    read = FieldsRead(*v.attrs.display, v.fields);
  } else {
    read[0] = true;
  }
  FieldsPat(v.fields, read, out);
  out.Code(kArrow);
  if (v.attrs.display) {
    InsertDisplayBounds(*e.tree, v.fields, v.attrs.display->field_traits, bounds);
    RenderDisplay(*v.attrs.display, out);
  } else {
    InsertDisplayBounds(*e.tree, v.fields, {{0, Trait::Display}}, bounds);
    out.Code("::core::fmt::Display::fmt(");
    const Member& m = v.fields[0].member;
    if (m.named) {
      out.Append(m.ident);
    } else {
      PositionalBinding(m, out);
    }
    out.Span(kCallSite).Code(", __formatter)");
  }
  out.Punct(',');
}

}  // namespace

void FmtSignature(Builder& out) { out.Code(kFmtSignature); }

void StructDisplayImpl(const Struct& s, const SplitGenerics& g, Builder& out) {
  base::Vector<base::Pair<uint32_t, Trait>> traits;
  Builder body;
  if (!StructDisplayBody(s, traits, body)) return;
  InferredBounds bounds;
  InsertDisplayBounds(*s.tree, s.fields, traits, bounds);
  Builder method;
  FmtSignature(method);
  method.Open(Delim::Brace).Append(body.Take()).Close();
  EmitDisplayImpl(out, *s.tree, *s.generics, g, s.ident, bounds, method.Take());
}

void EnumDisplayImpl(const Enum& e, const SplitGenerics& g, Builder& out) {
  InferredBounds bounds;
  bool uses_as_display = false;
  for (const Variant& v : e.variants) {
    if (v.attrs.display && v.attrs.display->uses_as_display) uses_as_display = true;
  }
  Builder method;
  FmtSignature(method);
  method.Open(Delim::Brace);
  UseAsDisplay(uses_as_display, method);
  method.Ident("match");
  if (e.variants.empty()) method.Punct('*');
  method.Code("self {");
  for (const Variant& v : e.variants) DisplayArm(e, v, bounds, method);
  method.Code("} }");
  EmitDisplayImpl(out, *e.tree, *e.generics, g, e.ident, bounds, method.Take());
}

}  // namespace torvane::derive
