// Derive inputs: the item, its generics and where clause, fields and variants.
#include "syntax/parse.h"

#include "base/check.h"
#include "syntax/parse_detail.h"

namespace torvane::syntax {
namespace parse_detail {
namespace {

// Every Open is matched by a Close of the same delimiter that points back at it, and
// groups nest. The parser's cursors rely on it for staying in bounds and making progress.
bool GroupsAreWellFormed(const token::TokenStream& ts) {
  const token::Token* const first = ts.data();
  const token::Token* const last = first + ts.size();
  base::Vector<const token::Token*> open;  // the groups open at `t`
  for (const token::Token* t = first; t != last; ++t) {
    if (t->kind == token::Kind::Open) {
      // `partner` is a distance, not an index: an Open at 2 with partner 3 expects its Close at 5.
      // Zero, or a distance that reaches the end of the stream, is refused here, which keeps `o +
      // o->partner` below inside the array.
      if (t->partner == 0 || t->partner >= static_cast<size_t>(last - t)) return false;
      open.push_back(t);
    } else if (t->kind == token::Kind::Close) {
      if (open.empty()) return false;
      const token::Token* o = open.back();
      // Comparing with the innermost open group alone is enough to enforce nesting: in `( [ ) ]`
      // the `)` meets the `[` and fails.
      if (o + o->partner != t || t->partner != o->partner || t->flag != o->flag) return false;
      open.pop_back();
    }
  }
  // A group still on the stack was never closed.
  return open.empty();
}

// Returns the token's index, not its text. On failure the cursor has not moved, so the error
// points at the token found in place of the name.
error::Result<uint32_t> ParseName(Cursor& c) {
  const token::Token* t = c.Peek();
  if (t == nullptr || !IsNameIdent(*t)) return ErrorAt(c, msg::ExpectedIdent);
  return c.Bump();
}

// A const parameter's default: a block, a literal, `-` and a literal, or a path.
error::Status ParseConstDefault(Parser& p, Cursor& c) {
  // ConstArgAt answers in token trees, so `-1` counts as 2 and a block as 1. Zero means no such
  // constant is here, and the default is then read as a type, which is how a path is accepted.
  if (uint32_t trees = ConstArgAt(c)) {
    SkipTrees(c, trees);
    return base::nullopt;
  }
  TORVANE_ASSIGN_OR_RETURN(ty, ParseTypeIn(p, c, false));
  (void)ty;
  return base::nullopt;
}

// `: bounds` of a type parameter; sets `param.bounds`.
error::Status ParseParamBounds(Parser& p, Cursor& c, GenericParam& param, bool lifetime) {
  // Without a lone `:` nothing is read and `param.bounds` keeps its initial value.
  if (!AtLonePunct(c, ':')) return base::nullopt;
  c.Bump();
  uint32_t begin = c.pos;
  if (lifetime) {
    SkipLifetimeBounds(c);
  } else {
    // ParseBounds pushes the bound types onto `elem_stack`, but a parameter keeps only the token
    // range of its bounds. The stack is cut back to its earlier size so the entries do not stay
    // behind.
    size_t base = p.elem_stack.size();
    error::Result<uint32_t> bounds = ParseBounds(p, c, true);
    if (!bounds.ok()) return base::Move(bounds.error());
    p.elem_stack.resize(base);
  }
  param.bounds = Range{begin, c.pos};
  return base::nullopt;
}

// `'a: 'b`, `T: Bound = Default` or `const N: usize = 3`, with attributes.
error::Result<GenericParam> ParseGenericParam(Parser& p, Cursor& c) {
  GenericParam param{};
  uint32_t begin = c.pos;
  TORVANE_ASSIGN_OR_RETURN(attrs, ParseOuterAttrs(p, c));
  param.attrs = attrs;
  uint32_t name_begin = c.pos;
  // The name is a range because a lifetime is more than one token: `'a` takes two, and an
  // invisible group at 4 holding `'a` gives the range 4 to 8, its delimiters included.
  if (uint32_t trees = LifetimeAt(c)) {
    param.kind = GenericParam::Kind::Lifetime;
    SkipTrees(c, trees);
    param.name = Range{name_begin, c.pos};
    TORVANE_RETURN_IF_ERROR(ParseParamBounds(p, c, param, true));
  } else if (AtKeyword(c, "const")) {
    param.kind = GenericParam::Kind::Const;
    c.Bump();
    TORVANE_ASSIGN_OR_RETURN(name, ParseName(c));
    param.name = Range{name, name + 1};
    if (!AtLonePunct(c, ':')) return ErrorAt(c, msg::ExpectedColon);
    c.Bump();
    TORVANE_ASSIGN_OR_RETURN(ty, ParseTypeIn(p, c, false));
    param.ty = ty;
  } else {
    const token::Token* t = c.Peek();
    if (t == nullptr || !IsNameIdent(*t)) return ErrorAt(c, msg::ExpectedGenericParam);
    param.kind = GenericParam::Kind::Type;
    uint32_t name = c.Bump();
    param.name = Range{name, name + 1};
    TORVANE_RETURN_IF_ERROR(ParseParamBounds(p, c, param, false));
  }
  // Recorded before any `=` is read: for `T: Copy = u8` this covers `T: Copy`, while `tokens`
  // below also takes in the default. Both begin at the attributes.
  param.no_default = Range{begin, c.pos};
  // A lifetime takes no default, so an `=` after one is left for ParseGenericParams to report.
  if (param.kind != GenericParam::Kind::Lifetime && AtLonePunct(c, '=')) {
    c.Bump();
    if (param.kind == GenericParam::Kind::Const) {
      TORVANE_RETURN_IF_ERROR(ParseConstDefault(p, c));
    } else {
      TORVANE_ASSIGN_OR_RETURN(def, ParseTypeIn(p, c, true));
      (void)def;
    }
  }
  param.tokens = Range{begin, c.pos};
  return param;
}

error::Status ParseGenericParams(Parser& p, Cursor& c, Generics& g) {
  if (!AtPunct(c, '<')) return base::nullopt;
  uint32_t begin = c.Bump();
  g.first_param = static_cast<uint32_t>(p.tree.params.size());
  // Testing for `>` at the top accepts both an empty `<>` and a trailing comma as in `<T,>`. The
  // test inside the loop ends a list that has no trailing comma.
  while (!c.EatPunct('>')) {
    TORVANE_ASSIGN_OR_RETURN(param, ParseGenericParam(p, c));
    p.tree.params.push_back(param);
    ++g.param_count;
    if (c.EatPunct(',')) continue;
    if (c.EatPunct('>')) break;
    return ErrorAt(c, msg::ExpectedCommaOrAngle);
  }
  g.params_tokens = Range{begin, c.pos};
  return base::nullopt;
}

// `'a: 'b + 'c` or `for<'a> Type: Bounds`.
error::Status ParseWherePredicate(Parser& p, Cursor& c) {
  if (uint32_t trees = LifetimeAt(c)) {
    SkipTrees(c, trees);
    if (!AtLonePunct(c, ':')) return ErrorAt(c, msg::ExpectedColon);
    c.Bump();
    SkipLifetimeBounds(c);
    return base::nullopt;
  }
  if (AtKeyword(c, "for")) TORVANE_RETURN_IF_ERROR(ParseForLifetimes(c));
  TORVANE_ASSIGN_OR_RETURN(bounded, ParseTypeIn(p, c, true));
  (void)bounded;
  if (!AtLonePunct(c, ':')) return ErrorAt(c, msg::ExpectedColon);
  c.Bump();
  // The bounds are parsed only to check them and move the cursor, so the types they push are
  // dropped again.
  size_t base = p.elem_stack.size();
  error::Result<uint32_t> bounds = ParseBounds(p, c, true);
  if (!bounds.ok()) return base::Move(bounds.error());
  p.elem_stack.resize(base);
  return base::nullopt;
}

// `where` and its predicates, up to the body's `{` or the `;`.
error::Status ParseWhereClause(Parser& p, Cursor& c, WhereClause& w) {
  // Without the keyword `w` is left untouched. ParseStructBody relies on this when it compares
  // `where_token` with `kNone`.
  if (!AtKeyword(c, "where")) return base::nullopt;
  w.where_token = c.Bump();
  uint32_t begin = c.pos;
  // The test comes before each predicate, so a bare `where` is accepted with a count of 0, and so
  // is a trailing comma, as in `where T: A, {`.
  while (!c.AtEnd() && !AtOpen(c, token::Delim::Brace) && !AtPunct(c, ';')) {
    TORVANE_RETURN_IF_ERROR(ParseWherePredicate(p, c));
    ++w.predicate_count;
    w.trailing_comma = c.EatPunct(',');
    // With no comma the clause is over. Whatever follows is not judged here but by the caller,
    // which looks for a body or `;`.
    if (!w.trailing_comma) break;
  }
  w.predicates = Range{begin, c.pos};
  return base::nullopt;
}

// One field: attributes, visibility, `name:` for a named field, and the type.
error::Result<Field> ParseField(Parser& p, Cursor& c, bool named) {
  Field f{};
  uint32_t begin = c.pos;
  TORVANE_ASSIGN_OR_RETURN(attrs, ParseOuterAttrs(p, c));
  f.attrs = attrs;
  TORVANE_ASSIGN_OR_RETURN(vis, ParseVisibility(c));
  f.vis = vis;
  if (named) {
    TORVANE_ASSIGN_OR_RETURN(name, ParseName(c));
    f.ident = name;
    if (!AtLonePunct(c, ':')) return ErrorAt(c, msg::ExpectedColon);
    c.Bump();
  }
  TORVANE_ASSIGN_OR_RETURN(ty, ParseTypeIn(p, c, true));
  f.ty = ty;
  f.tokens = Range{begin, c.pos};
  return f;
}

// `{ a: A, .. }` or `( A, .. )`; the cursor is at the group.
error::Result<Fields> ParseFields(Parser& p, Cursor& c) {
  Fields fields;
  bool named = AtOpen(c, token::Delim::Brace);
  fields.kind = named ? Fields::Kind::Named : Fields::Kind::Unnamed;
  fields.first = static_cast<uint32_t>(p.tree.fields.size());
  // Enter reads the Open at the cursor, so it must run before Bump moves `c` past the whole group.
  // From here on the fields are read through `inner`, while `c` already stands after the closing
  // delimiter.
  Cursor inner = Enter(c);
  fields.group = c.Bump();
  // An empty group gives a count of 0, and a trailing comma leaves `inner` at its end, which stops
  // the loop.
  while (!inner.AtEnd()) {
    TORVANE_ASSIGN_OR_RETURN(field, ParseField(p, inner, named));
    p.tree.fields.push_back(field);
    ++fields.count;
    if (inner.AtEnd()) break;
    if (!inner.EatPunct(',')) return ErrorAt(inner, msg::ExpectedComma);
  }
  return fields;
}

error::Result<Variant> ParseVariant(Parser& p, Cursor& c) {
  Variant v{};
  uint32_t begin = c.pos;
  TORVANE_ASSIGN_OR_RETURN(attrs, ParseOuterAttrs(p, c));
  v.attrs = attrs;
  // rustc parses a visibility here and rejects it later; it means nothing to us.
  TORVANE_ASSIGN_OR_RETURN(vis, ParseVisibility(c));
  (void)vis;
  TORVANE_ASSIGN_OR_RETURN(name, ParseName(c));
  v.ident = name;
  if (AtOpen(c, token::Delim::Brace) || AtOpen(c, token::Delim::Paren)) {
    TORVANE_ASSIGN_OR_RETURN(fields, ParseFields(p, c));
    v.fields = fields;
  } else {
    // A unit variant still records where its fields would begin. If `tree.fields` starts empty,
    // `A(u8, u8), B, C(u8)` gives first indexes 0, 2 and 2.
    v.fields.first = static_cast<uint32_t>(p.tree.fields.size());
  }
  // An empty range at the cursor stands for no discriminant. It cannot be confused with a written
  // one, because SkipExpression fails on an empty expression.
  v.discriminant = Range{c.pos, c.pos};
  if (AtLonePunct(c, '=')) {
    c.Bump();
    TORVANE_ASSIGN_OR_RETURN(expr, SkipExpression(p, c));
    v.discriminant = expr;
  }
  v.tokens = Range{begin, c.pos};
  return v;
}

// Fields of all the variants share `tree.fields`, and each variant finds its own by first index
// and count. The variant is pushed only after it has parsed completely.
error::Status ParseVariants(Parser& p, Cursor& c, DeriveInput& d) {
  if (!AtOpen(c, token::Delim::Brace)) return ErrorAt(c, msg::ExpectedBrace);
  Cursor inner = Enter(c);
  c.Bump();
  d.first_variant = static_cast<uint32_t>(p.tree.variants.size());
  while (!inner.AtEnd()) {
    TORVANE_ASSIGN_OR_RETURN(variant, ParseVariant(p, inner));
    p.tree.variants.push_back(variant);
    ++d.variant_count;
    if (inner.AtEnd()) break;
    if (!inner.EatPunct(',')) return ErrorAt(inner, msg::ExpectedComma);
  }
  return base::nullopt;
}

// A struct body: `{ .. }` or `;` after a where clause; `( .. )`, its where clause and
// `;`; `{ .. }`; or `;`.
error::Status ParseStructBody(Parser& p, Cursor& c, DeriveInput& d) {
  WhereClause& w = d.generics.where_clause;
  // The clause is looked for before the body, and again after a parenthesised one. The second call
  // is reached only if the first found no `where`, so `w` is filled at most once.
  TORVANE_RETURN_IF_ERROR(ParseWhereClause(p, c, w));
  // Set ahead of the body so that a struct ending in `;` also has a valid first index. ParseFields
  // replaces it otherwise.
  d.fields.first = static_cast<uint32_t>(p.tree.fields.size());
  if (AtOpen(c, token::Delim::Brace)) {
    TORVANE_ASSIGN_OR_RETURN(fields, ParseFields(p, c));
    d.fields = fields;
    return base::nullopt;
  }
  if (w.where_token == kNone && AtOpen(c, token::Delim::Paren)) {
    TORVANE_ASSIGN_OR_RETURN(fields, ParseFields(p, c));
    d.fields = fields;
    TORVANE_RETURN_IF_ERROR(ParseWhereClause(p, c, w));
    if (!c.EatPunct(';')) return ErrorAt(c, msg::ExpectedSemi);
    return base::nullopt;
  }
  if (c.EatPunct(';')) return base::nullopt;
  // After a `where` a parenthesised body is no longer possible, so the message names only `{` and
  // `;`.
  if (w.where_token != kNone) return ErrorAt(c, msg::ExpectedBraceOrSemi);
  return ErrorAt(c, msg::ExpectedBody);
}

// `struct`, `enum`, or `union` followed by its name (otherwise `union` is a name).
error::Status ParseKeyword(Cursor& c, DeriveInput& d) {
  if (AtKeyword(c, "struct")) {
    d.data = DeriveInput::Data::Struct;
  } else if (AtKeyword(c, "enum")) {
    d.data = DeriveInput::Data::Enum;
  } else {
    // `union` is an ordinary identifier in Rust, so it counts as the keyword only when another
    // identifier follows. ParseName then checks that this one can be a name.
    const token::Token* next = c.Peek(1);
    if (!AtKeyword(c, "union") || next == nullptr || next->kind != token::Kind::Ident) {
      return ErrorAt(c, msg::ExpectedItem);
    }
    d.data = DeriveInput::Data::Union;
  }
  d.keyword = c.Bump();
  return base::nullopt;
}

error::Status ParseItem(Parser& p, Cursor& c, DeriveInput& d) {
  TORVANE_ASSIGN_OR_RETURN(attrs, ParseOuterAttrs(p, c));
  d.attrs = attrs;
  TORVANE_ASSIGN_OR_RETURN(vis, ParseVisibility(c));
  d.vis = vis;
  TORVANE_RETURN_IF_ERROR(ParseKeyword(c, d));
  TORVANE_ASSIGN_OR_RETURN(name, ParseName(c));
  d.ident = name;
  TORVANE_RETURN_IF_ERROR(ParseGenericParams(p, c, d.generics));
  // A struct leaves here because its where clause may follow the body. For enums and unions the
  // clause comes first.
  if (d.data == DeriveInput::Data::Struct) return ParseStructBody(p, c, d);
  TORVANE_RETURN_IF_ERROR(ParseWhereClause(p, c, d.generics.where_clause));
  if (d.data == DeriveInput::Data::Enum) return ParseVariants(p, c, d);
  // ParseFields would read any other group as unnamed fields, so a union's brace is checked
  // beforehand.
  if (!AtOpen(c, token::Delim::Brace)) return ErrorAt(c, msg::ExpectedBrace);
  TORVANE_ASSIGN_OR_RETURN(fields, ParseFields(p, c));
  d.fields = fields;
  return base::nullopt;
}

}  // namespace
}  // namespace parse_detail

error::Result<DeriveInput> ParseDeriveInput(Tree& tree) {
  TORVANE_CHECK(parse_detail::GroupsAreWellFormed(tree.tokens));
  parse_detail::Parser p(tree);
  Cursor c = Cursor::Over(tree.tokens);
  DeriveInput d;
  TORVANE_RETURN_IF_ERROR(parse_detail::ParseItem(p, c, d));
  // ParseItem stops right after the item, so a second item or a stray `;` after an enum is caught
  // here.
  if (!c.AtEnd()) return parse_detail::ErrorAt(c, msg::TrailingTokens);
  d.tokens = Range{0, c.pos};
  return d;
}

}  // namespace torvane::syntax
