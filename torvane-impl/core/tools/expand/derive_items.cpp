#include "expand/derive_items.h"

#include "token/builder.h"

namespace torvane::expand {
namespace {

using token::Kind;
using token::Range;
using token::Token;
using token::TokenStream;

bool IsOuterAttribute(const TokenStream& ts, uint32_t i) {
  return ts[i].IsPunct('#') && i + 1 < ts.size() &&
         ts[i + 1].IsOpen(token::Delim::Bracket);
}

// `#[derive(...)]` whose list holds a path ending in `Error`.
bool DerivesError(const TokenStream& ts, Range attr) {
  uint32_t bracket = attr.begin + 1;
  uint32_t close = bracket + ts[bracket].partner;
  uint32_t i = bracket + 1;
  if (i + 1 >= close || !ts[i].IsIdent("derive") ||
      !ts[i + 1].IsOpen(token::Delim::Paren) || token::Next(ts, i + 1) != close) {
    return false;
  }
  uint32_t paren = i + 1;
  const Token* last = nullptr;
  for (uint32_t k = paren + 1; k < paren + ts[paren].partner; k = token::Next(ts, k)) {
    if (ts[k].IsPunct(',')) {
      if (last != nullptr && last->kind == Kind::Ident && last->text == "Error") return true;
      last = nullptr;
    } else {
      last = &ts[k];
    }
  }
  return last != nullptr && last->kind == Kind::Ident && last->text == "Error";
}

// The end of the item starting at `i`: past its first top-level `;`, or past its body
// braces when they are not inside `<...>` (a const generic default).
uint32_t ItemEnd(const TokenStream& ts, uint32_t i) {
  int angle = 0;
  for (uint32_t k = i; k < ts.size(); k = token::Next(ts, k)) {
    const Token& t = ts[k];
    bool arrow = k > i && ts[k - 1].IsJoint() && (ts[k - 1].IsPunct('-') || ts[k - 1].IsPunct('='));
    if (t.IsPunct(';')) return k + 1;
    if (t.IsPunct('<')) ++angle;
    if (t.IsPunct('>') && !arrow && angle > 0) --angle;
    if (t.IsOpen(token::Delim::Brace) && angle == 0) return token::Next(ts, k);
  }
  return static_cast<uint32_t>(ts.size());
}

// The name of a struct, enum or union item whose head starts at `i`, or empty.
std::string_view DeriveTarget(const TokenStream& ts, uint32_t i, uint32_t end) {
  if (i < end && ts[i].IsIdent("pub")) {
    ++i;
    if (i < end && ts[i].IsOpen(token::Delim::Paren)) i = token::Next(ts, i);
  }
  if (i + 1 >= end || ts[i + 1].kind != Kind::Ident) return {};
  if (ts[i].IsIdent("struct") || ts[i].IsIdent("enum") || ts[i].IsIdent("union")) {
    return ts[i + 1].text;
  }
  return {};
}

}  // namespace

std::vector<DeriveItem> FindDeriveItems(const TokenStream& ts) {
  std::vector<DeriveItem> items;
  uint32_t i = 0;
  while (i < ts.size()) {
    if (ts[i].IsPunct('#') && i + 2 < ts.size() && ts[i + 1].IsPunct('!')) {
      i = token::Next(ts, i + 2);  // an inner attribute of the file
      continue;
    }
    std::vector<Range> attrs;
    bool derive = false;
    while (i < ts.size() && IsOuterAttribute(ts, i)) {
      Range attr{i, token::Next(ts, i + 1)};
      if (!derive && DerivesError(ts, attr)) {
        derive = true;  // rustc hands the item over without this attribute
      } else {
        attrs.push_back(attr);
      }
      i = attr.end;
    }
    if (i >= ts.size()) break;
    uint32_t end = ItemEnd(ts, i);
    std::string_view name = DeriveTarget(ts, i, end);
    if (derive && !name.empty()) {
      token::Builder b;
      for (Range a : attrs) b.Append(ts, a);
      b.Append(ts, Range{i, end});
      DeriveItem item{name, b.Take()};
      // Literals are numbered within the input the engine sees.
      uint32_t literals = 0;
      for (Token& t : item.input) {
        if (t.kind == Kind::Literal) t.set_origin(++literals);
      }
      items.push_back(std::move(item));
    }
    i = end > i ? end : i + 1;
  }
  return items;
}

}  // namespace torvane::expand
