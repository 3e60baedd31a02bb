/*
 * Steps over one expression by moving between states, each with a list of rules that say which
 * input leads where; precedence is never worked out. `scan_expr` tries the current state's rules
 * through `try_input`, which moves the cursor past what matched, and follows the first match.
 * Besides the state it keeps only a depth, the number of `if`, `match`, `while` and `for`
 * constructs not yet finished, which decides whether a brace group is a body or an operand. Groups
 * are passed in one step, and paths and types are left to the parser, so commas inside them are
 * never met.
 */
#include "derive/scan_expr.h"

#include "base/utility.h"
#include "base/string_view.h"

#include "error/messages.h"
#include "syntax/parse.h"

namespace torvane::derive {

// A namespace of its own, not an anonymous one: the build script compiles several engine
// files as one unit, and these short names must not meet the model's.
namespace scan_detail {

using syntax::Cursor;
using token::Delim;
using token::Kind;
using token::Token;

// What was read last, and so what may follow: `Init` awaits an operand, `Postfix` has just
// finished one. The order must be that of `kStates`, which is indexed by these values.
enum class State : uint8_t {
  Init, Postfix, Path, Dot, Method, Cast, Range, Reference, Raw, Attribute, Label, Async,
  Const, Block, Closure, ClosureArgs, ClosureRet, RetType, BreakLabel, BreakValue,
  Continue, Return, For, Pattern, IfThen, IfElse
};

// `RequirePath`, `OptionalGenerics` and `RequireType` run the parser, whose error ends the scan
// instead of passing to the next rule. `ExprStart`, `Always` and `ArgumentEnd` match without
// moving the cursor.
enum class Input : uint8_t {
  Word, Symbol, AnyToken, BinaryOperator, BraceGroup, AnyGroup, Name, LifetimeToken,
  LiteralToken, InnerBraceGroup, RequirePath, OptionalGenerics, RequireType, ExprStart,
  Always, ArgumentEnd
};

// `Goto` alone reads a rule's `next`. `Descend` opens a level and awaits an operand, `Ascend`
// closes it and leaves a finished one, and `Accept` ends the scan.
enum class Action : uint8_t { Goto, Descend, Ascend, Accept };

struct Rule {
  Input input;
  base::StringView text;  // Word and Symbol
  Action action;
  State next;
};

#define TORVANE_GOTO(input, text, state) {Input::input, text, Action::Goto, State::state}
#define TORVANE_DO(input, text, action) {Input::input, text, Action::action, State::Init}

// The states' rules, tried in order; the order matters (`..=` before `..`).
constexpr Rule kInit[] = {
    TORVANE_GOTO(AnyGroup, "", Postfix),     TORVANE_GOTO(Word, "async", Async),
    TORVANE_GOTO(Word, "break", BreakLabel), TORVANE_GOTO(Word, "const", Const),
    TORVANE_GOTO(Word, "continue", Continue), TORVANE_GOTO(Word, "for", For),
    TORVANE_DO(Word, "if", Descend),         TORVANE_GOTO(Word, "let", Pattern),
    TORVANE_GOTO(Word, "loop", Block),       TORVANE_DO(Word, "match", Descend),
    TORVANE_GOTO(Word, "move", Closure),     TORVANE_GOTO(Word, "return", Return),
    TORVANE_GOTO(Word, "static", Closure),   TORVANE_GOTO(Word, "unsafe", Block),
    TORVANE_DO(Word, "while", Descend),      TORVANE_GOTO(Word, "yield", Return),
    TORVANE_GOTO(Word, "_", Postfix),        TORVANE_GOTO(Symbol, "!", Init),
    TORVANE_GOTO(Symbol, "#", Attribute),    TORVANE_GOTO(Symbol, "&", Reference),
    TORVANE_GOTO(Symbol, "*", Init),         TORVANE_GOTO(Symbol, "-", Init),
    TORVANE_GOTO(Symbol, "..=", Init),       TORVANE_GOTO(Symbol, "..", Range),
    TORVANE_GOTO(Symbol, "|", ClosureArgs),  TORVANE_GOTO(LifetimeToken, "", Label),
    TORVANE_GOTO(LiteralToken, "", Postfix), TORVANE_GOTO(RequirePath, "", Path),
};
// `..=`, `..` and `.` go from longest to shortest, and `==` is taken as a binary operator before
// `=` is tried. The inner brace rule precedes the group rule so that the `{` in `if a {` is the
// body; at depth 0 it does not match, and the braces of `S { x: 1 }` are passed as a group.
constexpr Rule kPostfix[] = {
    TORVANE_GOTO(Word, "as", Cast),          TORVANE_GOTO(Symbol, "..=", Init),
    TORVANE_GOTO(Symbol, "..", Range),       TORVANE_GOTO(Symbol, ".", Dot),
    TORVANE_GOTO(Symbol, "?", Postfix),      TORVANE_GOTO(BinaryOperator, "", Init),
    TORVANE_GOTO(Symbol, "=", Init),         TORVANE_GOTO(InnerBraceGroup, "", IfThen),
    TORVANE_GOTO(AnyGroup, "", Postfix),     TORVANE_DO(ArgumentEnd, "", Accept),
};
// `!=` has to come first: for `a != b`, taking `!` alone would leave `=` to `Init`, and no operand
// starts with it. A macro call `m!(x)` passes the `!` and then its group as an operand.
constexpr Rule kPath[] = {
    TORVANE_GOTO(Symbol, "!=", Init),        TORVANE_GOTO(Symbol, "!", Init),
    TORVANE_GOTO(InnerBraceGroup, "", IfThen), TORVANE_GOTO(Always, "", Postfix),
};
// The literal is a tuple index. In `t.0.1` the lexer gives `0.1` as one float, which is passed
// whole.
constexpr Rule kDot[] = {
    TORVANE_GOTO(Word, "await", Postfix),    TORVANE_GOTO(Name, "", Method),
    TORVANE_GOTO(LiteralToken, "", Postfix),
};
constexpr Rule kMethod[] = {TORVANE_GOTO(OptionalGenerics, "", Postfix)};
constexpr Rule kCast[] = {TORVANE_GOTO(RequireType, "", Postfix)};
// The end of the argument is tested before `Always`, so the open range `a..` is accepted rather
// than sent to `Init` for an operand that is not there. In `for i in 0.. {` the brace is the body.
constexpr Rule kRange[] = {
    TORVANE_GOTO(Symbol, "..=", Init),       TORVANE_GOTO(Symbol, "..", Range),
    TORVANE_GOTO(Symbol, ".", Dot),          TORVANE_GOTO(InnerBraceGroup, "", IfThen),
    TORVANE_DO(ArgumentEnd, "", Accept),     TORVANE_GOTO(Always, "", Init),
};
constexpr Rule kReference[] = {
    TORVANE_GOTO(Word, "mut", Init), TORVANE_GOTO(Word, "raw", Raw), TORVANE_GOTO(Always, "", Init),
};
// In `&raw const x` an operand still follows; otherwise `raw` was itself the operand, as in
// `&raw.x`.
constexpr Rule kRaw[] = {
    TORVANE_GOTO(Word, "const", Init), TORVANE_GOTO(Word, "mut", Init),
    TORVANE_GOTO(Always, "", Postfix),
};
constexpr Rule kAttribute[] = {TORVANE_GOTO(AnyGroup, "", Init)};
constexpr Rule kLabel[] = {TORVANE_GOTO(Symbol, ":", Init)};
constexpr Rule kAsync[] = {
    TORVANE_GOTO(Word, "move", Async), TORVANE_GOTO(Symbol, "|", ClosureArgs),
    TORVANE_GOTO(BraceGroup, "", Postfix),
};
constexpr Rule kConst[] = {
    TORVANE_GOTO(Symbol, "|", ClosureArgs), TORVANE_GOTO(BraceGroup, "", Postfix),
};
constexpr Rule kBlock[] = {TORVANE_GOTO(BraceGroup, "", Postfix)};
// Also reached from `For`, to pass the rest of `for<'a, 'b>` up to the closure's `|`; hence the
// `,` and the `>`.
constexpr Rule kClosure[] = {
    TORVANE_GOTO(Word, "async", Closure),  TORVANE_GOTO(Word, "move", Closure),
    TORVANE_GOTO(Symbol, ",", Closure),    TORVANE_GOTO(Symbol, ">", Closure),
    TORVANE_GOTO(Symbol, "|", ClosureArgs), TORVANE_GOTO(LifetimeToken, "", Closure),
};
// Everything up to the next `|` is passed, commas included. An empty `||` works too: `Init` takes
// its first half and this list the second.
constexpr Rule kClosureArgs[] = {
    TORVANE_GOTO(Symbol, "|", ClosureRet), TORVANE_GOTO(AnyToken, "", ClosureArgs),
};
constexpr Rule kClosureRet[] = {
    TORVANE_GOTO(Symbol, "->", RetType), TORVANE_GOTO(Always, "", Init),
};
// Rust wants a block as the body once a closure's return type is written, so only a brace group
// may follow the type.
constexpr Rule kRetType[] = {TORVANE_GOTO(RequireType, "", Block)};
constexpr Rule kBreakLabel[] = {
    TORVANE_GOTO(LifetimeToken, "", BreakValue), TORVANE_GOTO(Always, "", BreakValue),
};
// In `while break {` the brace is the loop's body, so it is tried before `ExprStart`, which would
// accept it as a value.
constexpr Rule kBreakValue[] = {
    TORVANE_GOTO(InnerBraceGroup, "", IfThen), TORVANE_GOTO(ExprStart, "", Init),
    TORVANE_GOTO(Always, "", Postfix),
};
constexpr Rule kContinue[] = {
    TORVANE_GOTO(LifetimeToken, "", Postfix), TORVANE_GOTO(Always, "", Postfix),
};
constexpr Rule kReturn[] = {
    TORVANE_GOTO(ExprStart, "", Init), TORVANE_GOTO(Always, "", Postfix),
};
constexpr Rule kFor[] = {
    TORVANE_GOTO(Symbol, "<", Closure), TORVANE_GOTO(Always, "", Pattern),
};
// Braces here belong to the pattern, as in `if let S { a } = s {`, so `AnyGroup` takes them at any
// depth. A `for` opens its level at `in` and not earlier, because its body can only come after the
// iterated expression.
constexpr Rule kPattern[] = {
    TORVANE_GOTO(AnyGroup, "", Pattern),     TORVANE_GOTO(Word, "box", Pattern),
    TORVANE_DO(Word, "in", Descend),         TORVANE_GOTO(Word, "mut", Pattern),
    TORVANE_GOTO(Word, "ref", Pattern),      TORVANE_GOTO(Word, "_", Pattern),
    TORVANE_GOTO(Symbol, "!", Pattern),      TORVANE_GOTO(Symbol, "&", Pattern),
    TORVANE_GOTO(Symbol, "..=", Pattern),    TORVANE_GOTO(Symbol, "..", Pattern),
    TORVANE_GOTO(Symbol, "=", Init),         TORVANE_GOTO(Symbol, "@", Pattern),
    TORVANE_GOTO(Symbol, "|", Pattern),      TORVANE_GOTO(LiteralToken, "", Pattern),
    TORVANE_GOTO(RequirePath, "", Pattern),
};
// The bodies of `match`, `while` and `for` end here too: without an `else`, the level is closed
// and no token is taken.
constexpr Rule kIfThen[] = {TORVANE_GOTO(Word, "else", IfElse), TORVANE_DO(Always, "", Ascend)};
// `else if` stays on the same level, so a chain of any length is closed once, after its last
// block.
constexpr Rule kIfElse[] = {TORVANE_GOTO(Word, "if", Init), TORVANE_DO(BraceGroup, "", Ascend)};

#undef TORVANE_GOTO
#undef TORVANE_DO

struct RuleList {
  const Rule* rules;
  size_t count;
};

template <size_t N>
constexpr RuleList list(const Rule (&rules)[N]) {
  return {rules, N};
}

// Indexed by `State`.
constexpr RuleList kStates[] = {
    list(kInit),      list(kPostfix),     list(kPath),       list(kDot),
    list(kMethod),    list(kCast),        list(kRange),      list(kReference),
    list(kRaw),       list(kAttribute),   list(kLabel),      list(kAsync),
    list(kConst),     list(kBlock),       list(kClosure),    list(kClosureArgs),
    list(kClosureRet), list(kRetType),    list(kBreakLabel), list(kBreakValue),
    list(kContinue),  list(kReturn),      list(kFor),        list(kPattern),
    list(kIfThen),    list(kIfElse),
};
// Only the number of lists is checked; their order has to be kept in step with `State` by hand.
static_assert(base::Size(kStates) == static_cast<size_t>(State::IfElse) + 1);

// Longer operators stand before their own prefixes: with `<` first, `a <<= b` would leave `<=` for
// `Init`.
constexpr base::StringView kBinaryOperators[] = {
    "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>=", "&&", "||", "<<", ">>",
    "==", "<=", "!=", ">=", "+",  "-",  "*",  "/",  "%",  "^",   "&",   "|",  "<",  ">"};


// The punctuation `p` at the cursor, every character but the last joint to the next; the
// number of tokens it takes, or 0.
uint32_t symbol_at(const Cursor& c, base::StringView p) {
  for (uint32_t i = 0; i < p.size(); ++i) {
    const Token* t = c.Peek(i);
    // The last character may be joint to more, so `|` also matches the start of `||`. Where that
    // matters, the longer symbol has to be tested first.
    if (t == nullptr || !t->IsPunct(p[i]) || (i + 1 < p.size() && !t->IsJoint())) return 0;
  }
  return static_cast<uint32_t>(p.size());
}

// A raw identifier such as `r#if` is a name and never matches a word.
bool word_at(const Cursor& c, base::StringView w) {
  const Token* t = c.Peek();
  return t != nullptr && t->kind == Kind::Ident && !t->IsRaw() && t->text == w;
}

bool group_at(const Cursor& c, bool brace_only) {
  const Token* t = c.Peek();
  return t != nullptr && t->kind == Kind::Open && (!brace_only || t->IsOpen(Delim::Brace));
}

// A lifetime is two tokens, a `'` joined to an identifier, which is why `try_input` takes two for
// it.
bool lifetime_at(const Cursor& c) {
  const Token* t = c.Peek();
  const Token* next = c.Peek(1);
  return t != nullptr && t->IsPunct('\'') && t->IsJoint() && next != nullptr &&
         next->kind == Kind::Ident;
}

// The tokens a literal takes (a `-` before a number counts), or 0.
uint32_t literal_at(const Cursor& c) {
  const Token* t = c.Peek();
  if (t == nullptr) return 0;
  if (t->kind == Kind::Literal || word_at(c, "true") || word_at(c, "false")) return 1;
  const Token* next = c.Peek(1);
  bool number = next != nullptr && next->kind == Kind::Literal &&
                (next->lit_kind() == token::LitKind::Int || next->lit_kind() == token::LitKind::Float);
  // `Init` has an earlier rule for `-`, so the count of 2 matters in patterns, as in `if let -1 =
  // n {`.
  return t->IsPunct('-') && number ? 2 : 0;
}

bool name_at(const Cursor& c) {
  const Token* t = c.Peek();
  if (t == nullptr || t->kind != Kind::Ident) return false;
  return t->IsRaw() || (t->text != "_" && !token::IsKeyword(t->text));
}

// Tells whether a value follows `return` or `break`. An operator that can be a prefix counts
// unless it turns out to be an assignment, a comparison or an arrow: after `return`, `-1` is a
// value and `-= 1` is not.
bool expr_start(const Cursor& c) {
  const Token* t = c.Peek();
  if (t == nullptr) return false;
  if (t->kind == Kind::Ident) return !word_at(c, "as");
  if (t->kind == Kind::Open && t->delim() != Delim::None) return true;
  if (literal_at(c) != 0) return true;
  if (symbol_at(c, "!")) return !symbol_at(c, "!=");
  if (symbol_at(c, "-")) return !symbol_at(c, "-=") && !symbol_at(c, "->");
  if (symbol_at(c, "*")) return !symbol_at(c, "*=");
  if (symbol_at(c, "|")) return !symbol_at(c, "|=");
  if (symbol_at(c, "&")) return !symbol_at(c, "&=");
  if (symbol_at(c, "..")) return true;
  if (symbol_at(c, "<")) return !symbol_at(c, "<=") && !symbol_at(c, "<<=");
  return symbol_at(c, "::") || lifetime_at(c) || symbol_at(c, "#");
}

enum class Match { No, Yes, Failed };

// Tests one rule's input at the cursor, consuming what it matched.
Match try_input(const Rule& rule, uint32_t depth, syntax::Tree& tree, Cursor& c,
                error::Status& failure) {
  auto take = [&c](uint32_t trees) {
    for (uint32_t i = 0; i < trees; ++i) c.Bump();
    return Match::Yes;
  };
  // An empty status means success; an error is moved out for `scan_expr` to return.
  auto parsed = [&failure](error::Status status) {
    if (!status) return Match::Yes;
    failure = base::Move(status);
    return Match::Failed;
  };
  switch (rule.input) {
    case Input::Word: return word_at(c, rule.text) ? take(1) : Match::No;
    case Input::Symbol: {
      uint32_t n = symbol_at(c, rule.text);
      return n != 0 ? take(n) : Match::No;
    }
    // This must not match at the end, or an unclosed `|a` would keep `ClosureArgs` looping
    // forever.
    case Input::AnyToken: return c.AtEnd() ? Match::No : take(1);
    case Input::BinaryOperator:
      for (base::StringView op : kBinaryOperators) {
        if (uint32_t n = symbol_at(c, op)) return take(n);
      }
      return Match::No;
    case Input::BraceGroup: return group_at(c, true) ? take(1) : Match::No;
    case Input::AnyGroup: return group_at(c, false) ? take(1) : Match::No;
    case Input::Name: return name_at(c) ? take(1) : Match::No;
    case Input::LifetimeToken: return lifetime_at(c) ? take(2) : Match::No;
    case Input::LiteralToken: {
      uint32_t n = literal_at(c);
      return n != 0 ? take(n) : Match::No;
    }
    case Input::InnerBraceGroup: return depth > 0 && group_at(c, true) ? take(1) : Match::No;
    case Input::RequirePath: return parsed(syntax::SkipExprPath(tree, c));
    case Input::OptionalGenerics: return parsed(syntax::SkipTurbofish(tree, c));
    case Input::RequireType: return parsed(syntax::SkipTypeNoBounds(tree, c));
    case Input::ExprStart: return expr_start(c) ? Match::Yes : Match::No;
    case Input::Always: return Match::Yes;
    // The comma is left under the cursor for the caller.
    case Input::ArgumentEnd: {
      const Token* t = c.Peek();
      return t == nullptr || t->IsPunct(',') ? Match::Yes : Match::No;
    }
  }
  return Match::No;
}

error::Error unsupported(const Cursor& c) {
  const Token* t = c.Peek();
  return error::Error(error::msg::UnsupportedExpression, t != nullptr ? t->span : token::kCallSite);
}

}  // namespace scan_detail

// Take `if a { 1 } else { 2 }, b`: `if` raises the depth to 1, `a` is a path, the brace leads to
// `IfThen` and `else` to `IfElse`. The second brace lowers the depth to 0 and gives `Postfix`,
// which accepts at the comma.
error::Status scan_expr(syntax::Tree& tree, syntax::Cursor& c) {
  using namespace scan_detail;  // NOLINT: the function body reads the tables
  State state = State::Init;
  uint32_t depth = 0;
  // Rules that match without moving the cursor form no cycle among the states. A new rule must
  // keep it so, or the loop would not end.
  for (;;) {
    const RuleList& rules = kStates[static_cast<size_t>(state)];
    const Rule* matched = nullptr;
    for (size_t i = 0; i < rules.count && matched == nullptr; ++i) {
      error::Status failure;
      switch (try_input(rules.rules[i], depth, tree, c, failure)) {
        case Match::Yes: matched = &rules.rules[i]; break;
        case Match::Failed: return failure;
        case Match::No: break;
      }
    }
    if (matched == nullptr) return unsupported(c);
    switch (matched->action) {
      case Action::Goto: state = matched->next; break;
      case Action::Descend: ++depth, state = State::Init; break;
      // The depth is at least 1 here: `IfThen` is entered only through `InnerBraceGroup`, which
      // needs a positive depth, and `IfElse` only from `IfThen`.
      case Action::Ascend: --depth, state = State::Postfix; break;
      case Action::Accept:
        if (depth == 0) return base::nullopt;
        // The argument ended while a body was still due, as in `if a, b`.
        return unsupported(c);
    }
  }
}

}  // namespace torvane::derive
