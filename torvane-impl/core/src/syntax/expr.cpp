// Finds where an expression ends without building it. Only `<` can make that hard: a
// comma inside generic arguments (`f::<A, B>()`, `<A as Tr<B, C>>::X`, `x as T<A, B>`)
// or closure parameters does not end the expression, one after a comparison does. So
// the scan tracks whether an operand is expected, which is when `<` opens a qualified
// path instead of comparing.
#include "syntax/parse_detail.h"

namespace torvane::syntax::parse_detail {
namespace {

struct ExprScan {
  bool operand = true;  // the next token begins an operand
  uint32_t angle = 0;   // depth of generic-argument brackets
};

// The operator at the cursor, joint punctuation taken together as rustc's lexer would.
base::StringView OperatorAt(const Cursor& c, char (&buf)[3]) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < 3; ++i) {
    const token::Token* t = c.Peek(i);
    if (t == nullptr || t->kind != token::Kind::Punct || t->text.size() != 1) break;
    buf[n++] = t->text[0];
    if (!t->IsJoint()) break;
  }
  for (base::StringView op : token::kJointOperators) {
    if (op.size() <= n && op == base::StringView(buf, op.size())) return op;
  }
  return base::StringView(buf, 1);
}

// Words after which an operand is complete, unlike `if`, `return` or `move`.
bool IsValueKeyword(const token::Token& t) {
  return t.IsIdent("self") || t.IsIdent("Self") || t.IsIdent("super") || t.IsIdent("crate") ||
         t.IsIdent("true") || t.IsIdent("false");
}

// Inside generic arguments: brackets nest; the `>` of `->` closes nothing.
void StepInAngle(Cursor& c, ExprScan& s) {
  if (AtArrow(c)) {
    SkipTrees(c, 2);
    return;
  }
  const token::Token& t = *c.Peek();
  if (t.IsPunct('<')) ++s.angle;
  if (t.IsPunct('>') && --s.angle == 0) s.operand = false;
  c.Bump();
}

// Closure parameters after the opening `|`, up to and past the closing one; then an
// optional `-> Type`.
error::Status SkipClosureHead(Parser& p, Cursor& c) {
  uint32_t angle = 0;
  while (!c.AtEnd()) {
    if (AtArrow(c)) {
      SkipTrees(c, 2);
      continue;
    }
    const token::Token& t = *c.Peek();
    c.Bump();
    if (angle == 0 && t.IsPunct('|')) break;
    if (t.IsPunct('<')) ++angle;
    if (t.IsPunct('>') && angle > 0) --angle;
  }
  if (!AtArrow(c)) return base::nullopt;
  SkipTrees(c, 2);
  TORVANE_ASSIGN_OR_RETURN(ty, ParseTypeIn(p, c, false));
  (void)ty;
  return base::nullopt;
}

// The operators that begin something in operand position: a qualified path, a closure.
// Returns false when `op` is not one of them there.
error::Result<bool> StepOperandOperator(Parser& p, Cursor& c, ExprScan& s, base::StringView op) {
  if (op == "<" || op == "<<") {
    SkipTrees(c, static_cast<uint32_t>(op.size()));
    s.angle = static_cast<uint32_t>(op.size());
    return true;
  }
  if (op == "|" || op == "||") {
    SkipTrees(c, static_cast<uint32_t>(op.size()));
    if (op == "|") {
      TORVANE_RETURN_IF_ERROR(SkipClosureHead(p, c));
    } else if (AtArrow(c)) {
      SkipTrees(c, 2);
      TORVANE_ASSIGN_OR_RETURN(ty, ParseTypeIn(p, c, false));
      (void)ty;
    }
    return true;
  }
  return false;
}

error::Status StepOperator(Parser& p, Cursor& c, ExprScan& s) {
  char buf[3];
  base::StringView op = OperatorAt(c, buf);
  if (op == "::") {
    SkipTrees(c, 2);
    if (c.EatPunct('<')) s.angle = 1;  // turbofish
    return base::nullopt;
  }
  if (op == "'" || op == "#") {
    SkipTrees(c, 2);  // a label or lifetime; an attribute and its brackets
    return base::nullopt;
  }
  if (s.operand) {
    TORVANE_ASSIGN_OR_RETURN(done, StepOperandOperator(p, c, s, op));
    if (done) return base::nullopt;
  }
  SkipTrees(c, static_cast<uint32_t>(op.size()));
  if (op == "?") {
    s.operand = false;
  } else if (op == ".") {
    // A field or method name, a tuple index, or `await`: the operand goes on.
    const token::Token* name = c.Peek();
    if (name != nullptr &&
        (name->kind == token::Kind::Ident || name->kind == token::Kind::Literal)) {
      c.Bump();
    }
    s.operand = false;
  } else {
    s.operand = true;
  }
  return base::nullopt;
}

}  // namespace

error::Result<Range> SkipExpression(Parser& p, Cursor& c) {
  uint32_t begin = c.pos;
  ExprScan s;
  while (!c.AtEnd()) {
    if (s.angle > 0) {
      StepInAngle(c, s);
      continue;
    }
    const token::Token& t = *c.Peek();
    if (t.IsPunct(',')) break;
    if (t.kind == token::Kind::Punct) {
      TORVANE_RETURN_IF_ERROR(StepOperator(p, c, s));
      continue;
    }
    c.Bump();
    if (t.IsIdent("as")) {
      TORVANE_ASSIGN_OR_RETURN(ty, ParseTypeIn(p, c, false));
      (void)ty;
      s.operand = false;
    } else if (t.kind == token::Kind::Ident) {
      s.operand = !t.IsRaw() && token::IsKeyword(t.text) && !IsValueKeyword(t);
    } else {
      s.operand = false;
    }
  }
  if (c.pos == begin) return ErrorAt(c, msg::ExpectedExpression);
  return Range{begin, c.pos};
}

}  // namespace torvane::syntax::parse_detail

namespace torvane::syntax {

error::Status SkipExpression(Tree& tree, Cursor& cursor) {
  TORVANE_CHECK(cursor.tokens == &tree.tokens);
  parse_detail::Parser p(tree);
  TORVANE_ASSIGN_OR_RETURN(expr, parse_detail::SkipExpression(p, cursor));
  (void)expr;
  return base::nullopt;
}

}  // namespace torvane::syntax
