/*
 * Turns the helper attributes of one syntax node into an `Attrs` record and rewrites the field
 * shorthands among display arguments into bindings. `attr::Get` walks the attributes and
 * dispatches on their names; `ParseErrorAttribute` then chooses between a format string and
 * `transparent`, and format arguments go on to `ParseTokenExpr`, which copies them through a
 * builder. The caller's `Attrs` is the shared state: a slot already filled is how a duplicate is
 * found, so it must start empty. It keeps pointers to the attributes, so the tree must outlive it.
 * The first error ends the walk and can leave `Attrs` partly filled.
 */
#include "derive/attr.h"

#include "base/arena.h"
#include "error/messages.h"
#include "syntax/cursor.h"

namespace torvane::derive {

namespace {

using error::Error;
using syntax::Attribute;
using token::Kind;
using token::Range;
using token::Token;
using token::TokenStream;

// `#[source]` and `#[backtrace]` take no arguments.
error::Status CheckBare(const syntax::Tree& tree, const Attribute& a) {
  if (a.style == Attribute::Style::Path) return base::nullopt;
  const Token& t = tree.tokens[a.args];
  return Error(error::msg::UnexpectedTokenInAttribute,
               a.style == Attribute::Style::List ? t.open_span() : t.span);
}

// `slot` is the caller's pointer itself, so the first marker stays recorded when a second one is
// rejected. Arguments are checked before duplicates: a second `#[source(x)]` is reported for its
// arguments.
error::Status SetMarker(const syntax::Tree& tree, const Attribute& a, const Attribute*& slot,
                        base::StringView duplicate) {
  TORVANE_RETURN_IF_ERROR(CheckBare(tree, a));
  if (slot != nullptr) return attr::AtAttribute(duplicate, tree, &a);
  slot = &a;
  return base::nullopt;
}

// The string literal at `i`, looking through invisible groups that hold only it (a
// `$fmt:literal` passed on by a declarative macro).
const Token* StringLiteralAt(const TokenStream& ts, uint32_t i) {
  syntax::Cursor literal = syntax::Cursor{&ts, i, token::Next(ts, i)}.Peeled();
  // Peeling must leave exactly one token; a group holding a literal and anything more is not taken
  // for a format string.
  if (literal.end != literal.pos + 1) return nullptr;
  const Token& t = ts[literal.pos];
  return t.kind == Kind::Literal && t.lit_kind() == token::LitKind::Str ? &t : nullptr;
}

error::Status ParseTransparent(const syntax::Tree& tree, Attrs& attrs, const Attribute& a,
                               uint32_t keyword, uint32_t end) {
  if (attrs.transparent) return attr::AtAttribute(error::msg::DuplicateTransparent, tree, &a);
  attrs.transparent = TransparentAttr{&a, tree.tokens[keyword].span};
  // `end` is the closing parenthesis, so any token before it is an error, even a trailing comma as
  // in `transparent,`.
  uint32_t next = keyword + 1;
  if (next < end) {
    const Token& extra = tree.tokens[next];
    return Error(error::msg::UnexpectedToken,
                 extra.kind == Kind::Open ? extra.open_span() : extra.span);
  }
  return base::nullopt;
}

error::Status ParseFormat(const syntax::Tree& tree, Attrs& attrs, const Attribute& a,
                          const Token& literal, uint32_t after, uint32_t end) {
  const TokenStream& ts = tree.tokens;
  // Built locally and moved into `attrs` last, so a failure leaves an earlier display untouched.
  // An error in the arguments is reported ahead of a duplicate.
  Display display;
  display.attribute = &a;
  display.format = literal;
  // `#[error("text",)]` counts as having no arguments: `args` stays empty and this function leaves
  // `needs_formatting` false.
  bool only_comma = after + 1 == end && ts[after].IsPunct(',');
  if (after < end && !only_comma) {
    // The range starts at the separating comma, which is kept because the arguments are later
    // appended directly after the format. Hence `false`: the comma itself turns the expression
    // state on, so `.0` in `"{}", .0` is rewritten.
    TORVANE_ASSIGN_OR_RETURN(args, ParseTokenExpr(ts, Range{after, end}, false));
    display.args = base::Move(args.tokens);
    display.member_refs = base::Move(args.members);
  }
  display.needs_formatting = !display.args.empty();
  if (attrs.display) return attr::AtAttribute(error::msg::DuplicateDisplay, tree, &a);
  attrs.display.emplace(base::Move(display));
  return base::nullopt;
}

}  // namespace

base::Optional<token::SpanId> Attrs::span() const {
  if (display) return display->format.span;
  if (transparent) return transparent->keyword_span;
  return base::nullopt;
}

error::Status ParseErrorAttribute(const syntax::Tree& tree, Attrs& attrs, const Attribute& a) {
  const TokenStream& ts = tree.tokens;
  if (a.style == Attribute::Style::Path) {
    return Error(error::msg::ErrorNeedsArguments, ts, a.path);
  }
  const Token& args = ts[a.args];
  if (a.style == Attribute::Style::NameValue || !args.IsOpen(token::Delim::Paren)) {
    return Error(error::msg::ErrorNeedsParentheses,
                 args.kind == Kind::Open ? args.open_span() : args.span);
  }
  uint32_t first = a.args + 1;
  // `partner` is the distance from the opening token to its closing one. With `("a")` opening at
  // 5, `first` is 6, `partner` is 2 and `end` is 7; for `()` both are 6.
  uint32_t end = a.args + args.partner;
  // Checked before anything reads `ts[first]` as an argument, since here that token is the closing
  // parenthesis.
  if (first == end) return Error(error::msg::ErrorArgumentsEmpty, ts[end].span);
  if (const Token* literal = StringLiteralAt(ts, first)) {
    return ParseFormat(tree, attrs, a, *literal, token::Next(ts, first), end);
  }
  if (ts[first].IsIdent("transparent")) return ParseTransparent(tree, attrs, a, first, end);
  const Token& bad = ts[first];
  return Error(error::msg::ErrorArgumentKind, bad.kind == Kind::Open ? bad.open_span() : bad.span);
}

namespace attr {

error::Status Get(const syntax::Tree& tree, syntax::AttrList list, Attrs& attrs) {
  for (uint32_t i = 0; i < list.count; ++i) {
    const Attribute& a = tree.attr(list, i);
    // Paths of several segments are skipped, as are the names not matched below, without an error.
    if (!a.path_is_ident) continue;
    const Token& name = tree.tokens[a.path.begin];
    if (name.IsIdent("error")) {
      TORVANE_RETURN_IF_ERROR(ParseErrorAttribute(tree, attrs, a));
    } else if (name.IsIdent("source")) {
      TORVANE_RETURN_IF_ERROR(SetMarker(tree, a, attrs.source, error::msg::DuplicateSource));
    } else if (name.IsIdent("backtrace")) {
      TORVANE_RETURN_IF_ERROR(SetMarker(tree, a, attrs.backtrace, error::msg::DuplicateBacktrace));
    } else if (name.IsIdent("from") && a.style == Attribute::Style::Path) {
      if (attrs.from != nullptr) return attr::AtAttribute(error::msg::DuplicateFrom, tree, &a);
      attrs.from = &a;
    }
  }
  return base::nullopt;
}

Error AtAttribute(base::StringView text, const syntax::Tree& tree, const Attribute* a) {
  return Error(text, tree.tokens, a->tokens);
}

}  // namespace attr

// Display argument tokens.

namespace {

// Where an expression can begin after this token.
bool StartsExpression(const Token& t) {
  if (t.kind == Kind::Ident) {
    static constexpr base::StringView kKeywords[] = {"break", "continue", "if",     "in",
                                                     "match", "mut",      "return", "while"};
    for (base::StringView k : kKeywords) {
      if (t.IsIdent(k)) return true;
    }
    return false;
  }
  // `.` and `?` are absent, so in `x?.0` the `.0` stays a field access on `x`.
  return t.kind == Kind::Punct &&
         base::StringView("+&!^,/=><|%;*-").find(t.text[0]) != base::StringView::npos;
}

base::StringView BindingName(uint32_t index) {
  return base::Arena::Current().InternDecimal("_", index);
}

// The value of an unsuffixed integer literal in any radix (`10`, `0x1f`, `1_000`); false
// when it exceeds 32 bits.
bool IntegerValue(base::StringView text, uint32_t& value) {
  uint32_t radix = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'o' || text[1] == 'b')) {
    radix = text[1] == 'x' ? 16 : text[1] == 'o' ? 8 : 2;
    text.remove_prefix(2);
  }
  uint64_t v = 0;
  for (char c : text) {
    // The separator must be skipped before the digit arithmetic, which would read it as a letter.
    if (c == '_') continue;
    uint32_t digit =
        c <= '9' ? static_cast<uint32_t>(c - '0') : static_cast<uint32_t>((c | 0x20) - 'a') + 10;
    v = v * radix + digit;
    // Testing after each digit keeps `v` within 32 bits, so the next multiplication by at most 16
    // cannot overflow 64. For `0x1f`, `v` goes 1, then 1 * 16 + 15 = 31.
    if (v > 0xFFFFFFFFull) return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

// The identifier of a positional member reference `_N`, recorded in `out`.
void PositionalRef(uint32_t index, token::SpanId span, ArgTokens& out, token::Builder& b) {
  // The stream's size before the push is the index the identifier will get, so this must precede
  // the append.
  out.members.push_back({static_cast<uint32_t>(b.stream().size()), true, index});
  b.Span(span).Ident(BindingName(index));
}

// `.0` at an expression start: the binding `_0`, or the index's error.
error::Status RewriteIndex(const Token& literal, ArgTokens& out, token::Builder& b) {
  base::StringView suffix;
  token::ClassifyLiteral(literal.text, &suffix);
  // The suffix must be ruled out first, because `IntegerValue` would take its letters for digits.
  if (!suffix.empty()) return Error(error::msg::SuffixedIndex, literal.span);
  uint32_t index = 0;
  if (!IntegerValue(literal.text, index)) return Error(error::msg::IndexTooLarge, literal.span);
  PositionalRef(index, literal.span, out, b);
  return base::nullopt;
}

// `.0.1` at an expression start, lexed as `.` and the float `0.1`: `_0.1`. False when
// the literal is not two indices joined by a dot.
bool RewriteNestedIndex(const Token& literal, ArgTokens& out, token::Builder& builder) {
  size_t dot = literal.text.find('.');
  if (dot == base::StringView::npos) return false;
  base::StringView first = literal.text.substr(0, dot);
  base::StringView second = literal.text.substr(dot + 1);
  uint32_t a = 0, b = 0;
  auto plain = [](base::StringView s) {
    return !s.empty() && s.find_first_not_of("0123456789") == base::StringView::npos;
  };
  // Everything is checked before anything is emitted, so on false the caller can still copy the
  // tokens unchanged. `1e3` has no dot, and `0.1f32` fails on its second part.
  if (!plain(first) || !plain(second) || !IntegerValue(first, a) || !IntegerValue(second, b)) {
    return false;
  }
  PositionalRef(a, literal.span, out, builder);
  builder.Punct('.').UnsuffixedInt(b);
  return true;
}

}  // namespace

// `range` must hold whole groups. For `, .0.len()` the comma turns `begin_expr` on, `.0` becomes
// `_0` with a reference to token 1, and the state goes off, so `.len` is copied as it stands.
error::Result<ArgTokens> ParseTokenExpr(const TokenStream& ts, Range range, bool begin_expr) {
  ArgTokens result;
  token::Builder out;
  // The flat stream is walked in order: entering a group turns the state on, leaving it
  // leaves the state off, so no stack is needed; the builder rebuilds each group around
  // its rewritten contents.
  for (uint32_t i = range.begin; i < range.end;) {
    const Token& t = ts[i];
    // A closed group is a finished value, so in `(a).0` the `.0` is a field access.
    if (t.kind == Kind::Close) {
      out.Close();
      begin_expr = false;
      ++i;
      continue;
    }
    // An invisible group is copied whole, its contents never rewritten, and counts as a finished
    // value.
    if (t.IsOpen(token::Delim::None)) {
      out.Append(ts, Range{i, token::Next(ts, i)});
      begin_expr = false;
      i = token::Next(ts, i);
      continue;
    }
    if (begin_expr && t.IsPunct('.') && i + 1 < range.end) {
      const Token& next = ts[i + 1];
      // Keywords are left alone unless written raw, so `.r#type` can name a field and `.type`
      // cannot.
      if (next.kind == Kind::Ident && (next.IsRaw() || !token::IsKeyword(next.text))) {
        // The dot is dropped, so the recorded index is that of the identifier alone.
        result.members.push_back({static_cast<uint32_t>(out.stream().size()), false, 0});
        out.Append(next);
        begin_expr = false;
        i += 2;
        continue;
      }
      if (next.kind == Kind::Literal && next.lit_kind() == token::LitKind::Int) {
        TORVANE_RETURN_IF_ERROR(RewriteIndex(next, result, out));
        begin_expr = false;
        i += 2;
        continue;
      }
      if (next.kind == Kind::Literal && next.lit_kind() == token::LitKind::Float &&
          RewriteNestedIndex(next, result, out)) {
        begin_expr = false;
        i += 2;
        continue;
      }
    }
    if (t.kind == Kind::Open) {
      out.Span(t.span).Open(t.delim());
      begin_expr = true;
      ++i;
      continue;
    }
    // Also reached by a dot that matched no form above; it turns the state off, so the token after
    // it is copied unchanged.
    begin_expr = StartsExpression(t);
    out.Append(t);
    ++i;
  }
  result.tokens = out.Take();
  return result;
}

}  // namespace torvane::derive
