/*
 * Gives the parser's files their shared look-ahead tests, group entry, error positions and
 * rollback. The tests take a const cursor and answer with a bool or a number of token trees; the
 * caller then moves its own cursor, often by passing that number to SkipTrees. Enter and ErrorAt
 * find the far end of a group through its Open token, so they need a stream whose delimiters are
 * properly matched.
 */
#include "syntax/parse_detail.h"

#include "token/token.h"

namespace torvane::syntax::parse_detail {

Checkpoint::Checkpoint(const Parser& p)
    : attributes(p.tree.attributes.size()),
      types(p.tree.types.size()),
      segments(p.tree.segments.size()),
      args(p.tree.args.size()),
      params(p.tree.params.size()),
      fields(p.tree.fields.size()),
      variants(p.tree.variants.size()),
      elems(p.tree.elems.size()),
      segment_stack(p.segment_stack.size()),
      arg_stack(p.arg_stack.size()),
      elem_stack(p.elem_stack.size()) {}

// Only cuts back to the recorded sizes, so it must run while the arrays are at least that long.
// `type_frames` and `checkpoints` are not touched.
void Checkpoint::Restore(Parser& p) const {
  p.tree.attributes.resize(attributes);
  p.tree.types.resize(types);
  p.tree.segments.resize(segments);
  p.tree.args.resize(args);
  p.tree.params.resize(params);
  p.tree.fields.resize(fields);
  p.tree.variants.resize(variants);
  p.tree.elems.resize(elems);
  p.segment_stack.resize(segment_stack);
  p.arg_stack.resize(arg_stack);
  p.elem_stack.resize(elem_stack);
}

// The cursor must be at an Open. One at 4 with partner 3 gives the range 5 to 7, which leaves out
// the Close.
Cursor Enter(const Cursor& outer) {
  const token::TokenStream& ts = *outer.tokens;
  uint32_t open = outer.pos;
  uint32_t end = open + ts[open].partner;
  if (end > outer.end) end = outer.end;
  return Cursor{&ts, open + 1, end};
}

error::Error ErrorAt(const Cursor& c, base::StringView text) {
  const token::TokenStream& ts = *c.tokens;
  if (!c.AtEnd()) {
    // For a group this is its Close, for a single token the token itself, so the error spans the
    // whole tree.
    uint32_t last = token::Next(ts, c.pos) - 1;
    if (last >= ts.size()) last = c.pos;
    return error::Error(text, ts[c.pos].span, ts[last].span);
  }
  // Inside a group `end` is the index of its Close. At the end of the whole stream there is no
  // such token, and the last one's span is used instead.
  if (c.end < ts.size()) return error::Error(text, ts[c.end].span);
  return error::Error(text, ts.empty() ? token::kCallSite : ts.back().span);
}

// Punctuation is no group, so the token after one is the next in the stream.
bool AtPathSep(const Cursor& c) {
  const token::TokenStream& ts = *c.tokens;
  return c.pos + 1 < c.end && ts[c.pos].IsPunct(':') && ts[c.pos].IsJoint() &&
         ts[c.pos + 1].IsPunct(':');
}

bool AtArrow(const Cursor& c) {
  const token::TokenStream& ts = *c.tokens;
  return c.pos + 1 < c.end && ts[c.pos].IsPunct('-') && ts[c.pos].IsJoint() &&
         ts[c.pos + 1].IsPunct('>');
}

bool AtLonePunct(const Cursor& c, char ch) {
  const token::Token* a = c.Peek();
  if (a == nullptr || !a->IsPunct(ch)) return false;
  if (!a->IsJoint() || c.pos + 1 >= c.end) return true;
  const token::Token* b = &(*c.tokens)[c.pos + 1];
  if (b->kind != token::Kind::Punct || b->text.size() != 1) return true;
  // Every longer operator begins with one of two characters.
  const char pair[2] = {ch, b->text[0]};
  // In `T:'a` the pair `:'` is no operator, so the `:` stands alone even when joint.
  for (base::StringView op : token::kJointOperators) {
    if (op == base::StringView(pair, 2)) return false;
  }
  return true;
}

namespace {

bool IsPlainLifetime(const Cursor& c) {
  const token::Token* q = c.Peek();
  if (q == nullptr || !q->IsPunct('\'')) return false;
  const token::Token* name = c.Peek(1);
  return name != nullptr && name->kind == token::Kind::Ident;
}

}  // namespace

uint32_t LifetimeAt(const Cursor& c, uint32_t* quote) {
  if (IsPlainLifetime(c)) {
    if (quote != nullptr) *quote = c.pos;
    return 2;
  }
  const token::Token* t = c.Peek();
  if (t == nullptr || !t->IsOpen(token::Delim::None)) return 0;
  // An invisible group, possibly inside others, holding exactly `'name`.
  Cursor inner = c.NextTree().Peeled();
  // The length test refuses a group that holds more, such as `'a + 'b`.
  if (!IsPlainLifetime(inner) || inner.pos + 2 != inner.end) return 0;
  if (quote != nullptr) *quote = inner.pos;
  return 1;
}

// Stops quietly at the end, so callers may ask for more trees than remain.
void SkipTrees(Cursor& c, uint32_t trees) {
  for (uint32_t i = 0; i < trees && !c.AtEnd(); ++i) c.Bump();
}

namespace {

// Keywords only in some editions; rustc accepts them as names in the older ones.
bool IsEditionKeyword(base::StringView text) {
  return text == "async" || text == "await" || text == "dyn" || text == "try" || text == "gen";
}

}  // namespace

bool IsNameIdent(const token::Token& t) {
  if (t.kind != token::Kind::Ident) return false;
  // Tested before the keywords, so `r#type` is a name although `type` is not.
  if (t.IsRaw()) return true;
  bool underscore = t.text.size() == 1 && t.text[0] == '_';
  return !underscore && (!token::IsKeyword(t.text) || IsEditionKeyword(t.text));
}

bool IsSegmentIdent(const token::Token& t) {
  if (IsNameIdent(t)) return true;
  // The path-segment keywords: the words that cannot be raw, but `_`.
  return t.kind == token::Kind::Ident && !t.IsRaw() && t.text != "_" && token::CannotBeRaw(t.text);
}

}  // namespace torvane::syntax::parse_detail
