// Types, paths with their generic arguments, and bounds.
#include "base/check.h"
#include "syntax/parse.h"
#include "syntax/parser.h"

namespace torvane::syntax {
namespace parse_detail {
namespace {

// Counts one level of type nesting for the life of a `ParseTypeIn` call.
struct TypeDepthScope {
  explicit TypeDepthScope(Parser& p) : parser(p) { ++parser.depth; }
  ~TypeDepthScope() { --parser.depth; }
  TypeDepthScope(const TypeDepthScope&) = delete;
  TypeDepthScope& operator=(const TypeDepthScope&) = delete;
  Parser& parser;
};

TypeId AddType(Parser& p, const Type& t) {
  p.tree.types.push_back(t);
  return static_cast<TypeId>(p.tree.types.size() - 1);
}

Type NewType(TypeKind kind, uint32_t begin, uint32_t end) {
  Type t;
  t.kind = kind;
  t.tokens = Range{begin, end};
  return t;
}

// Gives `t` the element list `p.elem_stack[base..]`.
void TakeElems(Parser& p, size_t base, Type& t) {
  t.count = static_cast<uint32_t>(p.elem_stack.size() - base);
  t.first = FlushStack(p.elem_stack, base, p.tree.elems);
}

bool AtPunct(const Cursor& c, char ch) {
  const token::Token* t = c.Peek();
  return t != nullptr && t->IsPunct(ch);
}

bool AtOpen(const Cursor& c, token::Delim d) {
  const token::Token* t = c.Peek();
  return t != nullptr && t->IsOpen(d);
}

// A keyword that modifies a bound (`const Tr`, `async Fn()`), unless it begins a path.
bool AtBoundModifier(const Cursor& c) {
  if (!AtKeyword(c, "const") && !AtKeyword(c, "async")) return false;
  Cursor after = c;
  SkipTrees(after, 1);
  return !AtPathSep(after);
}

bool AtTraitBoundStart(const Cursor& c) {
  const token::Token* t = c.Peek();
  if (t == nullptr) return false;
  return t->IsPunct('?') || t->IsPunct('~') || AtKeyword(c, "for") || AtBoundModifier(c) ||
         AtPathSep(c) || IsSegmentIdent(*t);
}

error::Status ParseAngleArgs(Parser& p, Cursor& c, Segment& seg);
error::Status ParseParenArgs(Parser& p, Cursor& c, Segment& seg);

// Identifiers separated by `::`, each with optional generic arguments, pushed onto
// `p.segment_stack`.
error::Status ParseSegments(Parser& p, Cursor& c) {
  for (;;) {
    const token::Token* t = c.Peek();
    if (t == nullptr || !IsSegmentIdent(*t)) return ErrorAt(c, msg::ExpectedIdent);
    Segment seg{c.Bump(), Segment::Args::None, 0, 0};
    Cursor after_sep = c;
    SkipTrees(after_sep, AtPathSep(c) ? 2 : 0);
    if (AtPathSep(c) && AtPunct(after_sep, '<')) {
      c = after_sep;
      TORVANE_RETURN_IF_ERROR(ParseAngleArgs(p, c, seg));
    } else if (AtPunct(c, '<')) {
      TORVANE_RETURN_IF_ERROR(ParseAngleArgs(p, c, seg));
    } else if (AtOpen(c, token::Delim::Paren)) {
      TORVANE_RETURN_IF_ERROR(ParseParenArgs(p, c, seg));
    }
    p.segment_stack.push_back(seg);
    if (!AtPathSep(c)) return base::nullopt;
    SkipTrees(c, 2);
  }
}

// A path type: `a::b<T>`, `::a`, `<T as Tr>::X`, `<T>::X`.
error::Result<TypeId> ParsePath(Parser& p, Cursor& c) {
  Type t = NewType(TypeKind::Path, c.pos, c.pos);
  size_t base = p.segment_stack.size();
  if (AtPunct(c, '<')) {
    c.Bump();
    TORVANE_ASSIGN_OR_RETURN(qself, ParseTypeIn(p, c, true));
    t.qself = qself;
    if (AtKeyword(c, "as")) {
      c.Bump();
      if (AtPathSep(c)) SkipTrees(c, 2);
      TORVANE_RETURN_IF_ERROR(ParseSegments(p, c));
      t.qself_position = static_cast<uint32_t>(p.segment_stack.size() - base);
    }
    if (!AtPunct(c, '>')) return ErrorAt(c, msg::ExpectedGt);
    c.Bump();
    if (!AtPathSep(c)) return ErrorAt(c, msg::ExpectedPathSep);
    SkipTrees(c, 2);
  } else if (AtPathSep(c)) {
    t.leading_colon = true;
    SkipTrees(c, 2);
  }
  TORVANE_RETURN_IF_ERROR(ParseSegments(p, c));
  t.count = static_cast<uint32_t>(p.segment_stack.size() - base);
  t.first = FlushStack(p.segment_stack, base, p.tree.segments);
  t.tokens.end = c.pos;
  return AddType(p, t);
}

// `+ B + C` after a first bound that began as a type at `begin`: a trait object
// written without `dyn`.
error::Result<TypeId> FinishBareTraitObject(Parser& p, Cursor& c, uint32_t begin,
                                            TypeId first) {
  size_t base = p.elem_stack.size();
  p.elem_stack.push_back(first);
  c.Bump();  // the `+`
  error::Result<uint32_t> rest = ParseBounds(p, c, true);
  if (!rest.ok()) return base::Move(rest.error());
  Type t = NewType(TypeKind::TraitObject, begin, c.pos);
  TakeElems(p, base, t);
  return AddType(p, t);
}

// A path that cannot name a macro: qualified, or with generic arguments.
bool IsQualifiedOrGeneric(const Parser& p, const Type& path) {
  for (uint32_t i = 0; i < path.count; ++i) {
    if (p.tree.segment(path, i).args != Segment::Args::None) return true;
  }
  return path.qself != kNone;
}

// A path type, a macro in type position (`m!(..)`), or a bare trait object.
error::Result<TypeId> ParsePathType(Parser& p, Cursor& c, bool allow_plus) {
  uint32_t begin = c.pos;
  TORVANE_ASSIGN_OR_RETURN(id, ParsePath(p, c));
  Cursor after_bang = c;
  SkipTrees(after_bang, 1);
  const token::Token* group = AtLonePunct(c, '!') ? after_bang.Peek() : nullptr;
  if (group != nullptr && group->kind == token::Kind::Open &&
      group->delim() != token::Delim::None && !IsQualifiedOrGeneric(p, p.tree.types[id])) {
    c = after_bang;
    c.Bump();
    p.tree.types[id].kind = TypeKind::Macro;
    p.tree.types[id].tokens.end = c.pos;
    return id;
  }
  if (allow_plus && AtPunct(c, '+')) return FinishBareTraitObject(p, c, begin, id);
  return id;
}

// `(`..`)`: unit, a tuple or a parenthesised type.
error::Result<TypeId> ParseParenType(Parser& p, Cursor& c, bool allow_plus) {
  uint32_t begin = c.pos;
  Cursor inner = Enter(c);
  c.Bump();
  Type t = NewType(TypeKind::Tuple, begin, c.pos);
  if (inner.AtEnd()) return AddType(p, t);
  size_t base = p.elem_stack.size();
  TORVANE_ASSIGN_OR_RETURN(first, ParseTypeIn(p, inner, true));
  if (inner.AtEnd()) {
    t.kind = TypeKind::Paren;
    t.elem = first;
    TypeId id = AddType(p, t);
    bool is_bound = p.tree.types[first].kind == TypeKind::Path;
    if (allow_plus && is_bound && AtPunct(c, '+')) {
      return FinishBareTraitObject(p, c, begin, first);
    }
    return id;
  }
  p.elem_stack.push_back(first);
  while (!inner.AtEnd()) {
    if (!inner.EatPunct(',')) return ErrorAt(inner, msg::ExpectedCommaOrParen);
    if (inner.AtEnd()) break;
    TORVANE_ASSIGN_OR_RETURN(elem, ParseTypeIn(p, inner, true));
    p.elem_stack.push_back(elem);
  }
  TakeElems(p, base, t);
  return AddType(p, t);
}

// `[T]` or `[T; N]`; the length is every token up to the `]`.
error::Result<TypeId> ParseBracketType(Parser& p, Cursor& c) {
  uint32_t begin = c.pos;
  Cursor inner = Enter(c);
  c.Bump();
  TORVANE_ASSIGN_OR_RETURN(elem, ParseTypeIn(p, inner, true));
  Type t = NewType(TypeKind::Slice, begin, c.pos);
  t.elem = elem;
  if (!inner.AtEnd()) {
    if (!inner.EatPunct(';')) return ErrorAt(inner, msg::ExpectedSemiOrBracket);
    if (inner.AtEnd()) return ErrorAt(inner, msg::ExpectedArrayLength);
    t.kind = TypeKind::Array;
  }
  return AddType(p, t);
}

// `&'a mut T` and `*const T` / `*mut T`.
error::Result<TypeId> ParseIndirection(Parser& p, Cursor& c) {
  uint32_t begin = c.pos;
  bool pointer = AtPunct(c, '*');
  c.Bump();
  Type t = NewType(pointer ? TypeKind::Pointer : TypeKind::Reference, begin, begin);
  if (pointer) {
    if (!AtKeyword(c, "const") && !AtKeyword(c, "mut")) {
      return ErrorAt(c, msg::ExpectedConstOrMut);
    }
    t.is_mut = AtKeyword(c, "mut");
    c.Bump();
  } else {
    uint32_t quote = kNone;
    SkipTrees(c, LifetimeAt(c, &quote));
    t.lifetime = quote;
    t.is_mut = c.EatIdent("mut");
  }
  TORVANE_ASSIGN_OR_RETURN(elem, ParseTypeIn(p, c, false));
  t.elem = elem;
  t.tokens.end = c.pos;
  return AddType(p, t);
}

bool AtVariadic(const Cursor& c) {
  const token::Token* a = c.Peek();
  const token::Token* b = c.Peek(1);
  const token::Token* d = c.Peek(2);
  return a != nullptr && a->IsPunct('.') && a->IsJoint() && b != nullptr &&
         b->IsPunct('.') && b->IsJoint() && d != nullptr && d->IsPunct('.');
}

// One parameter of a function pointer: attributes, an optional `name:`, then a type
// or `...`. Pushes the type, if any, onto `p.elem_stack`.
error::Status ParseFnParam(Parser& p, Cursor& c) {
  TORVANE_ASSIGN_OR_RETURN(attrs, ParseOuterAttrs(p, c));
  (void)attrs;
  const token::Token* t = c.Peek();
  Cursor after_name = c;
  SkipTrees(after_name, 1);
  if (t != nullptr && (IsNameIdent(*t) || t->IsIdent("_")) && AtLonePunct(after_name, ':')) {
    c = after_name;
    c.Bump();
  }
  if (AtVariadic(c)) {
    SkipTrees(c, 3);
    return base::nullopt;
  }
  TORVANE_ASSIGN_OR_RETURN(ty, ParseTypeIn(p, c, true));
  p.elem_stack.push_back(ty);
  return base::nullopt;
}

// `for<'a> unsafe extern "C" fn(A, B) -> C`.
error::Result<TypeId> ParseFnPtr(Parser& p, Cursor& c) {
  uint32_t begin = c.pos;
  if (AtKeyword(c, "for")) TORVANE_RETURN_IF_ERROR(ParseForLifetimes(c));
  c.EatIdent("unsafe");
  if (c.EatIdent("extern") && c.Peek() != nullptr && c.Peek()->kind == token::Kind::Literal) {
    c.Bump();
  }
  if (!c.EatIdent("fn")) return ErrorAt(c, msg::ExpectedFn);
  if (!AtOpen(c, token::Delim::Paren)) return ErrorAt(c, msg::ExpectedParen);
  Cursor inner = Enter(c);
  c.Bump();
  size_t base = p.elem_stack.size();
  while (!inner.AtEnd()) {
    TORVANE_RETURN_IF_ERROR(ParseFnParam(p, inner));
    if (inner.AtEnd()) break;
    if (!inner.EatPunct(',')) return ErrorAt(inner, msg::ExpectedCommaOrParen);
  }
  Type t = NewType(TypeKind::FnPtr, begin, c.pos);
  TakeElems(p, base, t);
  if (AtArrow(c)) {
    SkipTrees(c, 2);
    TORVANE_ASSIGN_OR_RETURN(output, ParseTypeIn(p, c, false));
    t.elem = output;
    t.tokens.end = c.pos;
  }
  return AddType(p, t);
}

// `dyn A + B`, `impl A + B`, or a bare bound list such as `?Sized` or `for<'a> Tr<'a>`
// (`keyword` false): a trait object or an `impl` type over the bounds.
error::Result<TypeId> ParseBoundsType(Parser& p, Cursor& c, bool allow_plus, bool keyword) {
  uint32_t begin = c.pos;
  bool is_impl = AtKeyword(c, "impl");
  if (keyword) c.Bump();
  size_t base = p.elem_stack.size();
  TORVANE_ASSIGN_OR_RETURN(count, ParseBounds(p, c, allow_plus));
  if (count == 0) return ErrorAt(c, msg::ExpectedTraitBound);
  Type t = NewType(is_impl ? TypeKind::ImplTrait : TypeKind::TraitObject, begin, c.pos);
  TakeElems(p, base, t);
  return AddType(p, t);
}

// An invisible group: the type it holds, or an opaque type when it holds something
// else (an expression passed to a macro, say).
error::Result<TypeId> ParseGroupType(Parser& p, Cursor& c, bool allow_plus) {
  uint32_t begin = c.pos;
  Cursor inner = Enter(c);
  c.Bump();
  Checkpoint checkpoint(p);
  error::Result<TypeId> inner_type = ParseTypeIn(p, inner, true);
  Type t = NewType(TypeKind::Group, begin, c.pos);
  if (inner_type.ok() && inner.AtEnd()) {
    t.elem = inner_type.value();
  } else {
    if (!inner_type.ok() && p.too_deep) return base::Move(inner_type.error());
    checkpoint.Restore(p);
  }
  TypeId id = AddType(p, t);
  bool is_bound = t.elem != kNone && p.tree.types[t.elem].kind == TypeKind::Path;
  if (allow_plus && is_bound && AtPunct(c, '+')) return FinishBareTraitObject(p, c, begin, id);
  return id;
}

// `for<..>` begins a function pointer or a bound; looks past the lifetimes to tell.
bool ForBeginsFnPtr(const Cursor& c) {
  Cursor probe = c;
  if (ParseForLifetimes(probe)) return false;
  return AtKeyword(probe, "fn") || AtKeyword(probe, "unsafe") || AtKeyword(probe, "extern");
}

error::Result<TypeId> ParseTypeAtIdent(Parser& p, Cursor& c, bool allow_plus) {
  const token::Token& t = *c.Peek();
  if (t.IsIdent("_")) {
    uint32_t at = c.Bump();
    return AddType(p, NewType(TypeKind::Infer, at, c.pos));
  }
  if (t.IsIdent("fn") || t.IsIdent("unsafe") || t.IsIdent("extern")) return ParseFnPtr(p, c);
  if (t.IsIdent("for")) {
    if (ForBeginsFnPtr(c)) return ParseFnPtr(p, c);
    return ParseBoundsType(p, c, allow_plus, false);
  }
  if (t.IsIdent("impl")) return ParseBoundsType(p, c, allow_plus, true);
  if (t.IsIdent("dyn")) {
    Cursor after = c;
    SkipTrees(after, 1);
    if (!AtPathSep(after)) return ParseBoundsType(p, c, allow_plus, true);
  }
  if (IsSegmentIdent(t)) return ParsePathType(p, c, allow_plus);
  return ErrorAt(c, msg::ExpectedType);
}

error::Result<TypeId> ParseTypeAtPunct(Parser& p, Cursor& c, bool allow_plus) {
  const token::Token& t = *c.Peek();
  if (t.IsPunct('&') || t.IsPunct('*')) return ParseIndirection(p, c);
  if (t.IsPunct('!')) {
    uint32_t at = c.Bump();
    return AddType(p, NewType(TypeKind::Never, at, c.pos));
  }
  if (t.IsPunct('<') || AtPathSep(c)) return ParsePathType(p, c, allow_plus);
  if (t.IsPunct('?')) return ParseBoundsType(p, c, allow_plus, false);
  return ErrorAt(c, msg::ExpectedType);
}

// `(Tr)`, `(?Sized)`: the bound inside parentheses.
error::Status ParseTraitBound(Parser& p, Cursor& c);

error::Status ParseParenBound(Parser& p, Cursor& c) {
  Cursor inner = Enter(c);
  TORVANE_RETURN_IF_ERROR(ParseTraitBound(p, inner));
  if (!inner.AtEnd()) return ErrorAt(inner, msg::ExpectedCloseParen);
  c.Bump();
  return base::nullopt;
}

// `~const`, `const`, `async`, `for<..>` and `?` in any order rustc parses, then a path.
error::Status ParseTraitBound(Parser& p, Cursor& c) {
  if (c.EatPunct('~') && !c.EatIdent("const")) return ErrorAt(c, msg::ExpectedConst);
  while (AtBoundModifier(c)) c.Bump();
  if (AtKeyword(c, "for")) TORVANE_RETURN_IF_ERROR(ParseForLifetimes(c));
  if (c.EatPunct('?') && AtKeyword(c, "for")) TORVANE_RETURN_IF_ERROR(ParseForLifetimes(c));
  TORVANE_ASSIGN_OR_RETURN(path, ParsePath(p, c));
  p.elem_stack.push_back(path);
  return base::nullopt;
}

// One bound, or false when the cursor is not at one.
error::Result<bool> ParseBound(Parser& p, Cursor& c) {
  if (uint32_t trees = LifetimeAt(c)) {
    SkipTrees(c, trees);
    return true;
  }
  if (AtOpen(c, token::Delim::Paren)) {
    TORVANE_RETURN_IF_ERROR(ParseParenBound(p, c));
    return true;
  }
  if (AtOpen(c, token::Delim::None)) {
    TORVANE_ASSIGN_OR_RETURN(group, ParseTypeIn(p, c, false));
    p.elem_stack.push_back(group);
    return true;
  }
  if (!AtTraitBoundStart(c)) return false;
  TORVANE_RETURN_IF_ERROR(ParseTraitBound(p, c));
  return true;
}

// `Item` or `Item<'a>` parsed as a type, as the name of an associated type binding.
bool IsBindingName(const Parser& p, TypeId id) {
  const Type& t = p.tree.types[id];
  return t.kind == TypeKind::Path && t.qself == kNone && !t.leading_colon && t.count == 1 &&
         p.tree.segment(t, 0).args != Segment::Args::Paren;
}

// `= T` or `: Bounds` after the name of an associated type in generic arguments.
error::Status ParseBinding(Parser& p, Cursor& c, GenericArg& arg) {
  if (c.EatPunct('=')) {
    arg.kind = GenericArg::Kind::AssocType;
    if (uint32_t trees = ConstArgAt(c)) {
      SkipTrees(c, trees);  // an associated constant: `N = 3`
      return base::nullopt;
    }
    TORVANE_ASSIGN_OR_RETURN(ty, ParseTypeIn(p, c, true));
    arg.type = ty;
    return base::nullopt;
  }
  c.Bump();  // the `:`
  arg.kind = GenericArg::Kind::Constraint;
  size_t base = p.elem_stack.size();
  error::Result<uint32_t> bounds = ParseBounds(p, c, true);
  if (!bounds.ok()) return base::Move(bounds.error());
  p.elem_stack.resize(base);
  return base::nullopt;
}

error::Result<GenericArg> ParseGenericArg(Parser& p, Cursor& c) {
  GenericArg arg{GenericArg::Kind::Type, Range{c.pos, c.pos}, kNone};
  if (uint32_t trees = LifetimeAt(c)) {
    arg.kind = GenericArg::Kind::Lifetime;
    SkipTrees(c, trees);
  } else if (uint32_t const_trees = ConstArgAt(c)) {
    arg.kind = GenericArg::Kind::Const;
    SkipTrees(c, const_trees);
  } else {
    TORVANE_ASSIGN_OR_RETURN(ty, ParseTypeIn(p, c, true));
    bool binding = AtLonePunct(c, '=') || AtLonePunct(c, ':');
    if (binding && IsBindingName(p, ty)) {
      TORVANE_RETURN_IF_ERROR(ParseBinding(p, c, arg));
    } else {
      arg.type = ty;
    }
  }
  arg.tokens.end = c.pos;
  return arg;
}

error::Status ParseAngleArgs(Parser& p, Cursor& c, Segment& seg) {
  c.Bump();  // the `<`
  size_t base = p.arg_stack.size();
  while (!c.EatPunct('>')) {
    TORVANE_ASSIGN_OR_RETURN(arg, ParseGenericArg(p, c));
    p.arg_stack.push_back(arg);
    if (c.EatPunct(',')) continue;
    if (c.EatPunct('>')) break;
    return ErrorAt(c, msg::ExpectedCommaOrAngle);
  }
  seg.args = Segment::Args::Angle;
  seg.arg_count = static_cast<uint32_t>(p.arg_stack.size() - base);
  seg.first_arg = FlushStack(p.arg_stack, base, p.tree.args);
  return base::nullopt;
}

// `(A, B) -> C` after a trait name such as `Fn`.
error::Status ParseParenArgs(Parser& p, Cursor& c, Segment& seg) {
  Cursor inner = Enter(c);
  c.Bump();
  size_t base = p.arg_stack.size();
  while (!inner.AtEnd()) {
    uint32_t begin = inner.pos;
    TORVANE_ASSIGN_OR_RETURN(ty, ParseTypeIn(p, inner, true));
    p.arg_stack.push_back(GenericArg{GenericArg::Kind::Type, Range{begin, inner.pos}, ty});
    if (inner.AtEnd()) break;
    if (!inner.EatPunct(',')) return ErrorAt(inner, msg::ExpectedCommaOrParen);
  }
  seg.args = Segment::Args::Paren;
  seg.arg_count = static_cast<uint32_t>(p.arg_stack.size() - base);
  seg.first_arg = FlushStack(p.arg_stack, base, p.tree.args);
  if (AtArrow(c)) {
    SkipTrees(c, 2);
    TORVANE_ASSIGN_OR_RETURN(output, ParseTypeIn(p, c, false));
    seg.output = output;
  }
  return base::nullopt;
}

}  // namespace

error::Result<TypeId> ParseTypeIn(Parser& p, Cursor& c, bool allow_plus) {
  TypeDepthScope scope(p);
  if (p.depth > kMaxTypeDepth) {
    p.too_deep = true;
    return ErrorAt(c, msg::TooDeep);
  }
  const token::Token* t = c.Peek();
  if (t == nullptr) return ErrorAt(c, msg::ExpectedType);
  switch (t->kind) {
    case token::Kind::Ident:
      return ParseTypeAtIdent(p, c, allow_plus);
    case token::Kind::Punct:
      return ParseTypeAtPunct(p, c, allow_plus);
    case token::Kind::Open:
      if (t->delim() == token::Delim::Paren) return ParseParenType(p, c, allow_plus);
      if (t->delim() == token::Delim::Bracket) return ParseBracketType(p, c);
      if (t->delim() == token::Delim::None) return ParseGroupType(p, c, allow_plus);
      break;
    case token::Kind::Literal:
    case token::Kind::Close:
      break;
  }
  return ErrorAt(c, msg::ExpectedType);
}

error::Status CheckTypeNesting(const Parser& p, TypeId first) {
  const Tree& tree = p.tree;
  // Children have lower ids than their parent, so one pass from the last type down
  // sees every type's depth before its children's. The error goes to the too deep
  // type that comes first in the source.
  base::Vector<uint32_t> depth(tree.types.size() - first, 1);
  const Type* too_deep = nullptr;
  for (auto id = static_cast<TypeId>(tree.types.size()); id-- > first;) {
    const Type& t = tree.types[id];
    uint32_t d = depth[id - first];
    if (d > kMaxTypeDepth && (too_deep == nullptr || t.tokens.begin < too_deep->tokens.begin)) {
      too_deep = &t;
    }
    auto child = [&](TypeId c) {
      if (c != kNone && c >= first && c < id && depth[c - first] <= d) depth[c - first] = d + 1;
    };
    child(t.elem);
    child(t.qself);
    if (t.kind == TypeKind::Path) {
      for (uint32_t i = 0; i < t.count; ++i) {
        const Segment& seg = tree.segment(t, i);
        for (uint32_t j = 0; j < seg.arg_count; ++j) child(tree.arg(seg, j).type);
        child(seg.output);
      }
    } else if (t.kind == TypeKind::Tuple || t.kind == TypeKind::FnPtr ||
               t.kind == TypeKind::TraitObject || t.kind == TypeKind::ImplTrait) {
      for (uint32_t i = 0; i < t.count; ++i) child(tree.element(t, i));
    }
  }
  if (too_deep == nullptr) return base::nullopt;
  return ErrorAt(Cursor{&tree.tokens, too_deep->tokens.begin, too_deep->tokens.end},
                 msg::TooDeep);
}

error::Result<uint32_t> ParseBounds(Parser& p, Cursor& c, bool allow_plus) {
  uint32_t count = 0;
  for (;;) {
    TORVANE_ASSIGN_OR_RETURN(found, ParseBound(p, c));
    if (!found) break;
    ++count;
    if (!allow_plus || !c.EatPunct('+')) break;
  }
  return count;
}

void SkipLifetimeBounds(Cursor& c) {
  while (uint32_t trees = LifetimeAt(c)) {
    SkipTrees(c, trees);
    if (!c.EatPunct('+')) break;
  }
}

error::Status ParseForLifetimes(Cursor& c) {
  c.Bump();  // `for`
  if (!c.EatPunct('<')) return ErrorAt(c, msg::ExpectedLt);
  while (!c.EatPunct('>')) {
    uint32_t trees = LifetimeAt(c);
    if (trees == 0) return ErrorAt(c, msg::ExpectedLifetime);
    SkipTrees(c, trees);
    if (AtLonePunct(c, ':')) {
      c.Bump();
      SkipLifetimeBounds(c);
    }
    if (c.EatPunct(',')) continue;
    if (c.EatPunct('>')) break;
    return ErrorAt(c, msg::ExpectedCommaOrAngle);
  }
  return base::nullopt;
}

uint32_t ConstArgAt(const Cursor& c) {
  const token::Token* t = c.Peek();
  if (t == nullptr) return 0;
  if (t->kind == token::Kind::Literal || t->IsOpen(token::Delim::Brace)) return 1;
  if (t->IsIdent("true") || t->IsIdent("false")) return 1;
  const token::Token* next = c.Peek(1);
  if (t->IsPunct('-') && next != nullptr && next->kind == token::Kind::Literal) return 2;
  return 0;
}

error::Status ParseGenericArgList(Parser& p, Cursor& c) {
  Segment ignored{};
  return ParseAngleArgs(p, c, ignored);
}

}  // namespace parse_detail

error::Result<TypeId> ParseType(Tree& tree, Cursor& cursor) {
  CHECK(cursor.tokens == &tree.tokens);
  parse_detail::Parser p(tree);
  auto first = static_cast<TypeId>(tree.types.size());
  TORVANE_ASSIGN_OR_RETURN(ty, parse_detail::ParseTypeIn(p, cursor, true));
  TORVANE_RETURN_IF_ERROR(parse_detail::CheckTypeNesting(p, first));
  return ty;
}

}  // namespace torvane::syntax
