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
bool is_argument_name(const token::TokenStream& args, size_t i) {
  if (i > 0 && !args[i - 1].IsPunct(',')) return false;
  if (i + 1 >= args.size() || !args[i + 1].IsPunct('=')) return false;
  return i + 2 >= args.size() || !args[i + 2].IsPunct('=');
}

// Which of `fields` a display reads: those its placeholders format and the named ones its
// arguments name (the field references `.name` included). Positional fields are always
// bound as `_N`, which may go unused.
base::Vector<bool> fields_read(const Display& display, const base::Vector<Field>& fields) {
  base::Vector<bool> read(fields.size(), false);
  for (const auto& [position, trait] : display.field_traits) read[position] = true;
  const token::TokenStream& args = display.args;
  for (size_t i = 0; i < args.size(); ++i) {
    const token::Token& t = args[i];
    if (t.kind != token::Kind::Ident || (i > 0 && args[i - 1].IsPunct('.'))) continue;
    if (is_argument_name(args, i)) continue;
    for (size_t p = 0; p < fields.size(); ++p) {
      const Member& m = fields[p].member;
      if (m.named && m.ident.text == t.text) read[p] = true;
    }
  }
  return read;
}

// How the display pattern binds a field: positional ones and those the display reads by
// their names, the source (which `source` reads) not at all, the others under a name
// beginning with `_`.
enum class Binding : uint8_t { Name, Rest, Throwaway };

Binding binding_of(const base::Vector<Field>& fields, const base::Vector<bool>& read,
                   size_t i) {
  if (!fields[i].member.named || read[i]) return Binding::Name;
  return &fields[i] == source_field(fields) ? Binding::Rest : Binding::Throwaway;
}

// Whether `fields_pat` binds any field.
bool binds_any(const base::Vector<Field>& fields, const base::Vector<bool>& read) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (binding_of(fields, read, i) != Binding::Rest) return true;
  }
  return false;
}

// `{}`, `{ a, b }`, `{ a, __b, .. }` or `(_0, _1)`: binds the fields by reference under
// the names the display arguments use. A named field that `read` does not mark is left to
// `..` when it is the source (which `source` reads), else bound as `«name»: __«name»`: a
// name that begins with `_` may go unused, and the field counts as read, as it does in a
// hand-written `Display` that destructures the value.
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
  if (rest) {
    if (!first) out.Punct(',');
    out.Punct("..");
  }
  out.Close();
}

// `use ::torvane::__private::AsDisplay as _;` when `uses_as_display`, else nothing.
void use_as_display(bool uses_as_display, Builder& out) {
  if (uses_as_display) out.Code(kUseAsDisplay);
}

// `::core::write!(__formatter, «format»«args»)` or `__formatter.write_str(«format»)`.
void render_display(const Display& display, Builder& out) {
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
void insert_display_bounds(const syntax::Tree& tree, const base::Vector<Field>& fields,
                           const base::Vector<base::Pair<uint32_t, Trait>>& traits,
                           InferredBounds& bounds) {
  for (const auto& [position, trait] : traits) {
    const Field& f = fields[position];
    bool recursive = f.names_item && trait == Trait::Display;
    if (f.mentions_type_param && !recursive) bounds.insert(type_tokens(tree, f.ty), trait);
  }
}

// `impl ::core::fmt::Display for ...` around the `fmt` method, with the inferred bounds.
void emit_display_impl(Builder& out, const syntax::Tree& tree, const syntax::Generics& generics,
                       const SplitGenerics& split, const token::Token& ident,
                       const InferredBounds& bounds, const token::TokenStream& method) {
  emit_impl(out, tree, split, kDisplayTrait, {}, ident,
            bounds.augment_where_clause(tree, generics), method);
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

// One display arm; its bounds go into `bounds`.
void display_arm(const Enum& e, const Variant& v, InferredBounds& bounds, Builder& out) {
  variant_path(e, v, out.Span(kCallSite));
  base::Vector<bool> read(v.fields.size(), false);
  if (v.attrs.display) {
    read = fields_read(*v.attrs.display, v.fields);
  } else {
    read[0] = true;
  }
  fields_pat(v.fields, read, out);
  out.Code(kArrow);
  if (v.attrs.display) {
    insert_display_bounds(*e.tree, v.fields, v.attrs.display->field_traits, bounds);
    render_display(*v.attrs.display, out);
  } else {
    insert_display_bounds(*e.tree, v.fields, {{0, Trait::Display}}, bounds);
    out.Code("::core::fmt::Display::fmt(");
    const Member& m = v.fields[0].member;
    if (m.named) {
      out.Append(m.ident);
    } else {
      positional_binding(m, out);
    }
    out.Span(kCallSite).Code(", __formatter)");
  }
  out.Punct(',');
}

}  // namespace

void fmt_signature(Builder& out) {
  out.Code(kFmtSignature);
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

void enum_display_impl(const Enum& e, const SplitGenerics& g, Builder& out) {
  InferredBounds bounds;
  bool uses_as_display = false;
  for (const Variant& v : e.variants) {
    if (v.attrs.display && v.attrs.display->uses_as_display) uses_as_display = true;
  }
  Builder method;
  fmt_signature(method);
  method.Open(Delim::Brace);
  use_as_display(uses_as_display, method);
  method.Ident("match");
  if (e.variants.empty()) method.Punct('*');
  method.Code("self {");
  for (const Variant& v : e.variants) display_arm(e, v, bounds, method);
  method.Code("} }");
  emit_display_impl(out, *e.tree, *e.generics, g, e.ident, bounds, method.Take());
}

}  // namespace torvane::derive
