// Expression paths and types stepped over for the display argument scanner.
#include "base/check.h"
#include "syntax/messages.h"
#include "syntax/parse.h"
#include "syntax/parser.h"

namespace torvane::syntax {

namespace {

using parse_detail::AtPathSep;
using parse_detail::ErrorAt;
using parse_detail::Parser;

bool AtLt(const Cursor& c) {
  const token::Token* t = c.Peek();
  return t != nullptr && t->IsPunct('<');
}

// `::<...>` at the cursor, or nothing.
error::Status Turbofish(Parser& p, Cursor& c) {
  if (!AtPathSep(c)) return base::nullopt;
  // Looks ahead on a copy, so a `::` that is not followed by `<` stays unread and SkipExprPath can
  // decide whether it leads to another segment.
  Cursor after = c;
  parse_detail::SkipTrees(after, 2);
  if (!AtLt(after)) return base::nullopt;
  c = after;
  return parse_detail::ParseGenericArgList(p, c);
}

}  // namespace

// Steps over `a::b::<T>::c`, `::a::b` or `<T as Trait>::a`. The qualified form must be followed by
// `::` and a segment, so `<T>` alone is an error.
error::Status SkipExprPath(Tree& tree, Cursor& c) {
  TORVANE_CHECK(c.tokens == &tree.tokens);
  Parser p(tree);
  if (AtLt(c)) {
    c.Bump();
    auto self_type = parse_detail::ParseTypeIn(p, c, true);
    if (!self_type.ok()) return self_type.error();
    if (parse_detail::AtKeyword(c, "as")) {
      c.Bump();
      auto trait = parse_detail::ParseTypeIn(p, c, false);
      if (!trait.ok()) return trait.error();
    }
    if (!c.EatPunct('>')) return ErrorAt(c, msg::ExpectedGt);
    if (!AtPathSep(c)) return ErrorAt(c, msg::ExpectedPathSep);
    parse_detail::SkipTrees(c, 2);
  } else if (AtPathSep(c)) {
    parse_detail::SkipTrees(c, 2);
  }
  for (;;) {
    const token::Token* t = c.Peek();
    if (t == nullptr || !parse_detail::IsSegmentIdent(*t)) return ErrorAt(c, msg::ExpectedIdent);
    c.Bump();
    TORVANE_RETURN_IF_ERROR(Turbofish(p, c));
    // The `::` is taken only once a segment is known to follow it. In `a::b::{`, the cursor stops
    // before the second `::`, which is left for the caller. SkipTrees stops at the end, so the
    // copy can be moved before AtPathSep is tested.
    Cursor after = c;
    parse_detail::SkipTrees(after, 2);
    const token::Token* next = after.Peek();
    if (!AtPathSep(c) || next == nullptr || !parse_detail::IsSegmentIdent(*next)) {
      return base::nullopt;
    }
    c = after;
  }
}

error::Status SkipTurbofish(Tree& tree, Cursor& c) {
  TORVANE_CHECK(c.tokens == &tree.tokens);
  Parser p(tree);
  return Turbofish(p, c);
}

// A `+` does not continue the type here, so with the cursor at `T + 1` it stops at the `+`.
error::Status SkipTypeNoBounds(Tree& tree, Cursor& c) {
  TORVANE_CHECK(c.tokens == &tree.tokens);
  Parser p(tree);
  auto ty = parse_detail::ParseTypeIn(p, c, false);
  if (!ty.ok()) return base::Move(ty.error());
  return base::nullopt;
}

}  // namespace torvane::syntax
