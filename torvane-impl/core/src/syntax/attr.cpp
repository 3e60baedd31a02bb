// Outer attributes, visibility and the plain paths both use.
#include "syntax/parse_detail.h"

namespace torvane::syntax::parse_detail {
namespace {

// The path of an attribute, which a macro may pass as an invisible group.
error::Status ParseAttrPath(Cursor& m, bool* is_ident) {
  const token::Token* t = m.Peek();
  if (t == nullptr || !t->IsOpen(token::Delim::None)) return ParseModPath(m, is_ident);
  Cursor inner = m.NextTree().Peeled();
  TORVANE_RETURN_IF_ERROR(ParseModPath(inner, is_ident));
  if (!inner.AtEnd()) return ErrorAt(inner, msg::AttrPathTrailing);
  m.Bump();
  return base::nullopt;
}

// `path`, `path(..)` (any delimiter) or `path = value` inside `#[..]`.
error::Status ParseMeta(Cursor m, Attribute& a) {
  // A macro may pass the whole contents as one invisible group.
  m = m.Peeled();
  uint32_t begin = m.pos;
  TORVANE_RETURN_IF_ERROR(ParseAttrPath(m, &a.path_is_ident));
  a.path = Range{begin, m.pos};
  a.args = kNone;
  a.style = Attribute::Style::Path;
  if (m.AtEnd()) return base::nullopt;
  const token::Token& t = *m.Peek();
  if (AtLonePunct(m, '=')) {
    a.style = Attribute::Style::NameValue;
    a.args = m.Bump();
    if (m.AtEnd()) return ErrorAt(m, msg::ExpectedAttrValue);
    return base::nullopt;
  }
  if (t.kind == token::Kind::Open && t.delim() != token::Delim::None) {
    a.style = Attribute::Style::List;
    a.args = m.Bump();
    if (m.AtEnd()) return base::nullopt;
    return ErrorAt(m, msg::AttrArgsTrailing);
  }
  return ErrorAt(m, msg::ExpectedAttrArgs);
}

// `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)` or the old `crate`;
// false when there is none. `pub (A, B)` is `pub` before a tuple type.
error::Result<bool> ParsePlainVisibility(Cursor& c) {
  if (c.EatIdent("pub")) {
    const token::Token* t = c.Peek();
    if (t == nullptr || !t->IsOpen(token::Delim::Paren)) return true;
    Cursor inner = Enter(c);
    const token::Token* first = inner.Peek();
    bool scope = first != nullptr && inner.Peek(1) == nullptr &&
                 (first->IsIdent("crate") || first->IsIdent("self") || first->IsIdent("super"));
    if (first != nullptr && first->IsIdent("in")) {
      inner.Bump();
      bool is_ident = false;
      TORVANE_RETURN_IF_ERROR(ParseModPath(inner, &is_ident));
      if (!inner.AtEnd()) return ErrorAt(inner, msg::ExpectedCloseParen);
      scope = true;
    }
    if (scope) c.Bump();
    return true;
  }
  if (!AtKeyword(c, "crate")) return false;
  Cursor after = c;
  after.Bump();
  if (AtPathSep(after)) return false;
  c = after;
  return true;
}

}  // namespace

error::Result<AttrList> ParseOuterAttrs(Parser& p, Cursor& c) {
  AttrList list{static_cast<uint32_t>(p.tree.attributes.size()), 0};
  while (c.Peek() != nullptr && c.Peek()->IsPunct('#')) {
    Cursor bracket = c;
    uint32_t hash = bracket.Bump();
    if (bracket.Peek() != nullptr && bracket.Peek()->IsPunct('!')) {
      return ErrorAt(bracket, msg::InnerAttribute);
    }
    if (bracket.Peek() == nullptr || !bracket.Peek()->IsOpen(token::Delim::Bracket)) {
      return ErrorAt(bracket, msg::ExpectedBracket);
    }
    Attribute a{};
    TORVANE_RETURN_IF_ERROR(ParseMeta(Enter(bracket), a));
    bracket.Bump();
    c = bracket;
    a.tokens = Range{hash, c.pos};
    p.tree.attributes.push_back(a);
    ++list.count;
  }
  return list;
}

error::Result<Range> ParseVisibility(Cursor& c) {
  uint32_t begin = c.pos;
  const token::Token* t = c.Peek();
  // Most fields and variants have none, and only these can begin one.
  bool group = t != nullptr && t->IsOpen(token::Delim::None);
  if (t == nullptr || !(group || t->IsIdent("pub") || t->IsIdent("crate"))) {
    return Range{begin, begin};
  }
  if (!group) {
    TORVANE_ASSIGN_OR_RETURN(found, ParsePlainVisibility(c));
    (void)found;
    return Range{begin, c.pos};
  }
  // `$vis` passed by a macro: an invisible group that is empty or holds a visibility.
  // Any other group (a field's type, say) is not one.
  Cursor inner = c.NextTree().Peeled();
  error::Result<bool> vis = ParsePlainVisibility(inner);
  if (!vis.ok() || !inner.AtEnd()) return Range{begin, begin};
  c.Bump();
  return Range{begin, c.pos};
}

error::Status ParseModPath(Cursor& c, bool* is_ident) {
  bool leading = AtPathSep(c);
  if (leading) SkipTrees(c, 2);
  uint32_t segments = 0;
  for (;;) {
    const token::Token* t = c.Peek();
    if (t == nullptr || t->kind != token::Kind::Ident) return ErrorAt(c, msg::ExpectedIdent);
    c.Bump();
    ++segments;
    if (!AtPathSep(c)) break;
    SkipTrees(c, 2);
  }
  *is_ident = !leading && segments == 1;
  return base::nullopt;
}

}  // namespace torvane::syntax::parse_detail
