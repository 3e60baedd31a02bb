// Types, paths with their generic arguments, and bounds.
//
// Types nest as deep as the input does, so the parser keeps its own stack of frames
// instead of recursing: each frame is one construct being parsed (a path, a tuple, a
// bound list, ...), and where the recursive grammar would call itself a frame pushes a
// child and waits in a numbered step for the child's result.
#include "base/check.h"
#include "syntax/parse.h"
#include "syntax/parse_detail.h"

namespace torvane::syntax {
namespace parse_detail {
namespace {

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

// The keyword `word` itself, not the first segment of a path `word::x`.
template <size_t N>
bool AtKeywordNotPath(const Cursor& c, const char (&word)[N]) {
  if (!AtKeyword(c, word)) return false;
  Cursor after = c;
  SkipTrees(after, 1);
  return !AtPathSep(after);
}

// A keyword that modifies a bound (`const Tr`, `async Fn()`).
bool AtBoundModifier(const Cursor& c) {
  return AtKeywordNotPath(c, "const") || AtKeywordNotPath(c, "async");
}

bool AtTraitBoundStart(const Cursor& c) {
  const token::Token* t = c.Peek();
  if (t == nullptr) return false;
  return t->IsPunct('?') || t->IsPunct('~') || AtKeyword(c, "for") || AtBoundModifier(c) ||
         AtPathSep(c) || IsSegmentIdent(*t);
}

// `~const`, `const`, `async`, `for<..>` and `?` in any order rustc parses, before the
// path of a trait bound.
error::Status SkipTraitBoundPrefix(Cursor& c) {
  if (c.EatPunct('~') && !c.EatIdent("const")) return ErrorAt(c, msg::ExpectedConst);
  while (AtBoundModifier(c)) c.Bump();
  if (AtKeyword(c, "for")) TORVANE_RETURN_IF_ERROR(ParseForLifetimes(c));
  if (c.EatPunct('?') && AtKeyword(c, "for")) TORVANE_RETURN_IF_ERROR(ParseForLifetimes(c));
  return base::nullopt;
}

// A path that cannot name a macro: qualified, or with generic arguments.
bool IsQualifiedOrGeneric(const Parser& p, const Type& path) {
  for (uint32_t i = 0; i < path.count; ++i) {
    if (p.tree.segment(path, i).args != Segment::Args::None) return true;
  }
  return path.qself != kNone;
}

bool AtVariadic(const Cursor& c) {
  const token::Token* a = c.Peek();
  const token::Token* b = c.Peek(1);
  const token::Token* d = c.Peek(2);
  return a != nullptr && a->IsPunct('.') && a->IsJoint() && b != nullptr && b->IsPunct('.') &&
         b->IsJoint() && d != nullptr && d->IsPunct('.');
}

// Attributes and an optional `name:` before a function pointer's parameter type.
error::Status SkipFnParamHead(Parser& p, Cursor& c) {
  TORVANE_ASSIGN_OR_RETURN(attrs, ParseOuterAttrs(p, c));
  (void)attrs;
  const token::Token* t = c.Peek();
  Cursor after_name = c;
  SkipTrees(after_name, 1);
  if (t != nullptr && (IsNameIdent(*t) || t->IsIdent("_")) && AtLonePunct(after_name, ':')) {
    c = after_name;
    c.Bump();
  }
  return base::nullopt;
}

// `fn`, `unsafe` or `extern`: a function pointer type begins here.
bool AtFnPtrKeyword(const Cursor& c) {
  return AtKeyword(c, "fn") || AtKeyword(c, "unsafe") || AtKeyword(c, "extern");
}

// `for<..>` begins a function pointer or a bound; looks past the lifetimes to tell.
bool ForBeginsFnPtr(const Cursor& c) {
  Cursor probe = c;
  if (ParseForLifetimes(probe)) return false;
  return AtFnPtrKeyword(probe);
}

// `Item` or `Item<'a>` parsed as a type, as the name of an associated type binding.
bool IsBindingName(const Parser& p, TypeId id) {
  const Type& t = p.tree.types[id];
  return t.kind == TypeKind::Path && t.qself == kNone && !t.leading_colon && t.count == 1 &&
         p.tree.segment(t, 0).args != Segment::Args::Paren;
}

// A path of plain segments (`u32`, `std::io::Error`) that nothing after it continues:
// no generic arguments, no `(..)` of a `Fn` trait, and no `!` or `+` after it, which
// could make it a macro or a bound list. By far the commonest type, so it is parsed
// here without frames, into the same nodes the frames build. False, with nothing
// consumed, for anything else.
bool TakePlainPath(Parser& p, Cursor& c, TypeId* id) {
  const token::TokenStream& ts = *c.tokens;
  // `dyn` begins a trait object unless a path goes on.
  if (c.AtEnd() || ts[c.pos].IsIdent("dyn")) return false;
  // Identifiers and `::`, none a group: each segment takes three tokens but the last.
  uint32_t at = c.pos;
  for (;;) {
    if (at >= c.end || !IsSegmentIdent(ts[at])) return false;
    ++at;
    if (at + 1 >= c.end || !ts[at].IsPunct(':') || !ts[at].IsJoint() || !ts[at + 1].IsPunct(':')) {
      break;
    }
    at += 2;
  }
  if (at < c.end) {
    const token::Token& next = ts[at];
    if (next.IsPunct('<') || next.IsPunct('!') || next.IsPunct('+') ||
        next.IsOpen(token::Delim::Paren)) {
      return false;
    }
  }
  Type path = NewType(TypeKind::Path, c.pos, at);
  path.first = static_cast<uint32_t>(p.tree.segments.size());
  path.count = (at - c.pos + 2) / 3;
  for (uint32_t ident = c.pos; ident < at; ident += 3) {
    p.tree.segments.push_back(Segment{ident, Segment::Args::None, 0, 0});
  }
  c.pos = at;
  *id = AddType(p, path);
  return true;
}

using Job = TypeFrame::Job;

void DropCheckpoints(Parser& p, size_t size) {
  while (p.checkpoints.size() > size) p.checkpoints.pop_back();
}

// Runs frames until the first one finishes. A frame's step either moves on to another
// step, pushes a child (whose result and end position it reads in its next step),
// finishes with a value for its parent, or fails (returns false) with `error_`.
class TypeParser {
 public:
  explicit TypeParser(Parser& p)
      : p_(p),
        frames_(p.type_frames),
        bottom_(frames_.size()),
        checkpoints_(p.checkpoints.size()) {}

  error::Result<uint32_t> Run(Job job, Cursor& c, bool allow_plus);

 private:
  bool Step(TypeFrame& f);
  bool StepType(TypeFrame& f);
  bool StepPathType(TypeFrame& f);
  bool StepBareObject(TypeFrame& f);
  bool StepPath(TypeFrame& f);
  bool StepSegments(TypeFrame& f);
  bool StepBounds(TypeFrame& f);
  bool StepParen(TypeFrame& f);
  bool StepBracket(TypeFrame& f);
  bool StepIndirection(TypeFrame& f);
  bool StepFnPtr(TypeFrame& f);
  bool StepBoundsType(TypeFrame& f);
  bool StepGroup(TypeFrame& f);

  // Pushes a child frame that parses `job` from `from`, a copy of the parent's `c` or
  // (`from_inner`) its `inner`, which gets the child's end position back. `f` must not
  // be used after the call: the push may move the frames.
  bool Call(TypeFrame& f, uint8_t next_step, Job job, bool from_inner, bool allow_plus,
            uint32_t value = 0) {
    f.step = next_step;
    Cursor from = from_inner ? f.inner : f.c;
    uint32_t begin = f.begin;
    TypeFrame& child = frames_.emplace_back();
    child.job = job;
    child.from_inner = from_inner;
    child.allow_plus = allow_plus;
    child.c = from;
    child.begin = begin;
    child.value = value;
    return true;
  }
  static bool Finish(TypeFrame& f, uint32_t value) {
    f.done = true;
    f.value = value;
    return true;
  }
  static bool Goto(TypeFrame& f, uint8_t step) {
    f.step = step;
    return true;
  }
  // Keeps `error` and fails the step.
  bool Fail(error::Error error) {
    error_ = base::Move(error);
    return false;
  }
  // Fails the step with the error of `status`, if any.
  bool Check(error::Status status) {
    if (!status) return true;
    return Fail(base::Move(*status));
  }
  // Drops frames down to a speculating invisible group, which then recovers; false when
  // there is none and the error ends the parse.
  bool Unwind();

  // The steps of an invisible group, which Unwind looks for.
  enum GroupStep : uint8_t { kGroupStart, kGroupInside, kGroupObject };

  Parser& p_;
  base::Vector<TypeFrame>& frames_;
  size_t bottom_;        // frames below belong to an enclosing run
  size_t checkpoints_;   // and so do checkpoints below
  error::Status error_;  // of the step that failed
};

error::Result<uint32_t> TypeParser::Run(Job job, Cursor& c, bool allow_plus) {
  TypeFrame& first = frames_.emplace_back();
  first.job = job;
  first.c = c;
  first.allow_plus = allow_plus;
  for (;;) {
    size_t height = frames_.size();
    if (!Step(frames_.back())) {
      if (Unwind()) continue;
      DropCheckpoints(p_, checkpoints_);
      return base::Move(*error_);
    }
    if (frames_.size() > height || !frames_.back().done) continue;
    const TypeFrame& done = frames_.back();
    Cursor end = done.c;
    uint32_t value = done.value;
    bool from_inner = done.from_inner;
    frames_.pop_back();
    if (frames_.size() == bottom_) {
      c = end;
      return value;
    }
    TypeFrame& parent = frames_.back();
    (from_inner ? parent.inner : parent.c) = end;
    parent.result = value;
  }
}

bool TypeParser::Unwind() {
  frames_.pop_back();
  while (frames_.size() > bottom_) {
    TypeFrame& f = frames_.back();
    if (f.job == Job::Group && f.step == kGroupInside) {
      f.failed = true;
      return true;
    }
    frames_.pop_back();
  }
  return false;
}

bool TypeParser::Step(TypeFrame& f) {
  switch (f.job) {
    case Job::Type: return StepType(f);
    case Job::PathType: return StepPathType(f);
    case Job::BareObject: return StepBareObject(f);
    case Job::Path: return StepPath(f);
    case Job::Segments: return StepSegments(f);
    case Job::Bounds: return StepBounds(f);
    case Job::Paren: return StepParen(f);
    case Job::Bracket: return StepBracket(f);
    case Job::Indirection: return StepIndirection(f);
    case Job::FnPtr: return StepFnPtr(f);
    case Job::BoundsType: return StepBoundsType(f);
    case Job::Group: return StepGroup(f);
  }
  TORVANE_CHECK(false);
  return false;
}

// Any type: picks the job by the first token (`flag` becomes the keyword flag of a
// bounds type), or finishes a one-token type.
bool TypeParser::StepType(TypeFrame& f) {
  const token::Token* t = f.c.Peek();
  if (t == nullptr) return Fail(ErrorAt(f.c, msg::ExpectedType));
  Job job = Job::Type;
  switch (t->kind) {
    case token::Kind::Ident: {
      TypeId plain;
      if (TakePlainPath(p_, f.c, &plain)) return Finish(f, plain);
      if (t->IsIdent("_")) {
        uint32_t at = f.c.Bump();
        return Finish(f, AddType(p_, NewType(TypeKind::Infer, at, f.c.pos)));
      }
      if (AtFnPtrKeyword(f.c)) {
        job = Job::FnPtr;
      } else if (t->IsIdent("for")) {
        job = ForBeginsFnPtr(f.c) ? Job::FnPtr : Job::BoundsType;
      } else if (t->IsIdent("impl")) {
        job = Job::BoundsType;
        f.flag = true;
      } else if (AtKeywordNotPath(f.c, "dyn")) {  // `dyn::x` is a 2015 path
        job = Job::BoundsType;
        f.flag = true;
      } else if (IsSegmentIdent(*t)) {
        job = Job::PathType;
      }
      break;
    }
    case token::Kind::Punct:
      if (t->IsPunct('&') || t->IsPunct('*')) {
        job = Job::Indirection;
      } else if (t->IsPunct('!')) {
        uint32_t at = f.c.Bump();
        return Finish(f, AddType(p_, NewType(TypeKind::Never, at, f.c.pos)));
      } else if (t->IsPunct('<') || AtPathSep(f.c)) {
        job = Job::PathType;
      } else if (t->IsPunct('?')) {
        job = Job::BoundsType;
      }
      break;
    case token::Kind::Open:
      if (t->delim() == token::Delim::Paren) job = Job::Paren;
      if (t->delim() == token::Delim::Bracket) job = Job::Bracket;
      if (t->delim() == token::Delim::None) job = Job::Group;
      break;
    case token::Kind::Literal:
    case token::Kind::Close: break;
  }
  if (job == Job::Type) return Fail(ErrorAt(f.c, msg::ExpectedType));
  f.job = job;
  f.begin = f.c.pos;
  return true;
}

// A path type, a macro in type position (`m!(..)`), or a bare trait object.
bool TypeParser::StepPathType(TypeFrame& f) {
  enum : uint8_t { kStart, kAfterPath, kAfterObject };
  if (f.step == kStart) return Call(f, kAfterPath, Job::Path, false, false);
  if (f.step == kAfterObject) return Finish(f, f.result);
  TypeId id = f.result;
  Cursor after_bang = f.c;
  SkipTrees(after_bang, 1);
  const token::Token* group = AtLonePunct(f.c, '!') ? after_bang.Peek() : nullptr;
  if (group != nullptr && group->kind == token::Kind::Open &&
      group->delim() != token::Delim::None && !IsQualifiedOrGeneric(p_, p_.tree.types[id])) {
    f.c = after_bang;
    f.c.Bump();
    p_.tree.types[id].kind = TypeKind::Macro;
    p_.tree.types[id].tokens.end = f.c.pos;
    return Finish(f, id);
  }
  if (f.allow_plus && AtPunct(f.c, '+')) {
    return Call(f, kAfterObject, Job::BareObject, false, true, id);
  }
  return Finish(f, id);
}

// `+ B + C` after a first bound (`value`) that began as a type at `begin`: a trait
// object written without `dyn`.
bool TypeParser::StepBareObject(TypeFrame& f) {
  enum : uint8_t { kStart, kAfterBounds };
  if (f.step == kStart) {
    f.base = p_.elem_stack.size();
    p_.elem_stack.push_back(f.value);
    f.c.Bump();  // the `+`
    return Call(f, kAfterBounds, Job::Bounds, false, true);
  }
  Type t = NewType(TypeKind::TraitObject, f.begin, f.c.pos);
  TakeElems(p_, f.base, t);
  return Finish(f, AddType(p_, t));
}

// A path: `a::b<T>`, `::a`, `<T as Tr>::X`, `<T>::X`.
bool TypeParser::StepPath(TypeFrame& f) {
  enum : uint8_t { kStart, kAfterSelfType, kAfterTrait, kAfterSegments };
  Cursor& c = f.c;
  switch (f.step) {
    case kStart:
      f.t = NewType(TypeKind::Path, c.pos, c.pos);
      f.base = p_.segment_stack.size();
      if (AtPunct(c, '<')) {
        c.Bump();
        return Call(f, kAfterSelfType, Job::Type, false, true);
      }
      if (AtPathSep(c)) {
        f.t.leading_colon = true;
        SkipTrees(c, 2);
      }
      return Call(f, kAfterSegments, Job::Segments, false, false);
    case kAfterSelfType:  // after the qualified self type
      f.t.qself = f.result;
      if (!AtKeyword(c, "as")) return Goto(f, kAfterTrait);
      c.Bump();
      if (AtPathSep(c)) SkipTrees(c, 2);
      return Call(f, kAfterTrait, Job::Segments, false, false);
    case kAfterTrait:  // after `<T` or `<T as Tr`
      f.t.qself_position = static_cast<uint32_t>(p_.segment_stack.size() - f.base);
      if (!AtPunct(c, '>')) return Fail(ErrorAt(c, msg::ExpectedGt));
      c.Bump();
      if (!AtPathSep(c)) return Fail(ErrorAt(c, msg::ExpectedPathSep));
      SkipTrees(c, 2);
      return Call(f, kAfterSegments, Job::Segments, false, false);
    default:  // kAfterSegments
      f.t.count = static_cast<uint32_t>(p_.segment_stack.size() - f.base);
      f.t.first = FlushStack(p_.segment_stack, f.base, p_.tree.segments);
      f.t.tokens.end = c.pos;
      return Finish(f, AddType(p_, f.t));
  }
}

// Identifiers separated by `::`, each with optional generic arguments, pushed onto
// `p.segment_stack`.
bool TypeParser::StepSegments(TypeFrame& f) {
  enum : uint8_t {
    kSegment,
    kAngle,
    kArgType,
    kArgBinding,
    kArgBounds,
    kArgDone,
    kAngleDone,
    kParen,
    kParenArg,
    kParenDone,
    kParenOutput,
    kSegmentDone,
  };
  Cursor& c = f.c;
  Segment& seg = f.seg;
  GenericArg& arg = f.arg;
  switch (f.step) {
    case kSegment: {
      const token::Token* t = c.Peek();
      if (t == nullptr || !IsSegmentIdent(*t)) return Fail(ErrorAt(c, msg::ExpectedIdent));
      seg = Segment{c.Bump(), Segment::Args::None, 0, 0};
      Cursor after_sep = c;
      SkipTrees(after_sep, AtPathSep(c) ? 2 : 0);
      if (AtPathSep(c) && AtPunct(after_sep, '<')) {
        c = after_sep;
      } else if (AtOpen(c, token::Delim::Paren)) {
        f.inner = Enter(c);
        c.Bump();
        f.arg_base = p_.arg_stack.size();
        return Goto(f, kParen);
      } else if (!AtPunct(c, '<')) {
        return Goto(f, kSegmentDone);
      }
      c.Bump();  // the `<`
      f.arg_base = p_.arg_stack.size();
      return Goto(f, kAngle);
    }
    case kAngle: {
      if (c.EatPunct('>')) return Goto(f, kAngleDone);
      arg = GenericArg{GenericArg::Kind::Type, Range{c.pos, c.pos}, kNone};
      if (uint32_t trees = LifetimeAt(c, &arg.lifetime)) {
        arg.kind = GenericArg::Kind::Lifetime;
        SkipTrees(c, trees);
        return Goto(f, kArgDone);
      }
      if (uint32_t trees = ConstArgAt(c)) {
        arg.kind = GenericArg::Kind::Const;
        SkipTrees(c, trees);
        return Goto(f, kArgDone);
      }
      return Call(f, kArgType, Job::Type, false, true);
    }
    case kArgType: {
      TypeId ty = f.result;
      bool binding = AtLonePunct(c, '=') || AtLonePunct(c, ':');
      if (!binding || !IsBindingName(p_, ty)) {
        arg.type = ty;
        return Goto(f, kArgDone);
      }
      if (c.EatPunct('=')) {
        arg.kind = GenericArg::Kind::AssocType;
        if (uint32_t trees = ConstArgAt(c)) {
          SkipTrees(c, trees);  // an associated constant: `N = 3`
          return Goto(f, kArgDone);
        }
        return Call(f, kArgBinding, Job::Type, false, true);
      }
      c.Bump();  // the `:`
      arg.kind = GenericArg::Kind::Constraint;
      f.base = p_.elem_stack.size();
      return Call(f, kArgBounds, Job::Bounds, false, true);
    }
    case kArgBinding: arg.type = f.result; return Goto(f, kArgDone);
    case kArgBounds: p_.elem_stack.resize(f.base); return Goto(f, kArgDone);
    case kArgDone:
      arg.tokens.end = c.pos;
      p_.arg_stack.push_back(arg);
      if (c.EatPunct(',')) return Goto(f, kAngle);
      if (c.EatPunct('>')) return Goto(f, kAngleDone);
      return Fail(ErrorAt(c, msg::ExpectedCommaOrAngle));
    case kAngleDone:
      seg.args = Segment::Args::Angle;
      seg.arg_count = static_cast<uint32_t>(p_.arg_stack.size() - f.arg_base);
      seg.first_arg = FlushStack(p_.arg_stack, f.arg_base, p_.tree.args);
      return Goto(f, kSegmentDone);
    case kParen:  // `(A, B) -> C` after a trait name such as `Fn`
      if (f.inner.AtEnd()) return Goto(f, kParenDone);
      f.mark = f.inner.pos;
      return Call(f, kParenArg, Job::Type, true, true);
    case kParenArg:
      p_.arg_stack.push_back(
          GenericArg{GenericArg::Kind::Type, Range{f.mark, f.inner.pos}, f.result});
      if (f.inner.AtEnd()) return Goto(f, kParenDone);
      if (!f.inner.EatPunct(',')) return Fail(ErrorAt(f.inner, msg::ExpectedCommaOrParen));
      return Goto(f, kParen);
    case kParenDone:
      seg.args = Segment::Args::Paren;
      seg.arg_count = static_cast<uint32_t>(p_.arg_stack.size() - f.arg_base);
      seg.first_arg = FlushStack(p_.arg_stack, f.arg_base, p_.tree.args);
      if (!AtArrow(c)) return Goto(f, kSegmentDone);
      SkipTrees(c, 2);
      return Call(f, kParenOutput, Job::Type, false, false);
    case kParenOutput: seg.output = f.result; return Goto(f, kSegmentDone);
    default:  // kSegmentDone
      p_.segment_stack.push_back(seg);
      if (!AtPathSep(c)) return Finish(f, 0);
      SkipTrees(c, 2);
      return Goto(f, kSegment);
  }
}

// `+`-separated bounds (a trailing `+` allowed; only one without `allow_plus`), each
// trait bound's type pushed onto `p.elem_stack`; finishes with how many there were,
// lifetimes included (counted in `value`).
bool TypeParser::StepBounds(TypeFrame& f) {
  enum : uint8_t { kBound, kParenBound, kTypeBound, kFound };
  Cursor& c = f.c;
  switch (f.step) {
    case kBound:
      if (uint32_t trees = LifetimeAt(c)) {
        SkipTrees(c, trees);
        return Goto(f, kFound);
      }
      if (AtOpen(c, token::Delim::Paren)) {  // `(Tr)`, `(?Sized)`
        f.inner = Enter(c);
        if (!Check(SkipTraitBoundPrefix(f.inner))) return false;
        return Call(f, kParenBound, Job::Path, true, false);
      }
      if (AtOpen(c, token::Delim::None)) return Call(f, kTypeBound, Job::Type, false, false);
      if (!AtTraitBoundStart(c)) return Finish(f, f.value);
      if (!Check(SkipTraitBoundPrefix(c))) return false;
      return Call(f, kTypeBound, Job::Path, false, false);
    case kParenBound:
      p_.elem_stack.push_back(f.result);
      if (!f.inner.AtEnd()) return Fail(ErrorAt(f.inner, msg::ExpectedCloseParen));
      c.Bump();
      return Goto(f, kFound);
    case kTypeBound: p_.elem_stack.push_back(f.result); return Goto(f, kFound);
    default:  // kFound
      ++f.value;
      if (!f.allow_plus || !c.EatPunct('+')) return Finish(f, f.value);
      return Goto(f, kBound);
  }
}

// `(`..`)`: unit, a tuple or a parenthesised type.
bool TypeParser::StepParen(TypeFrame& f) {
  enum : uint8_t { kOpen, kFirst, kNext, kElem, kTail };
  switch (f.step) {
    case kOpen:
      f.inner = Enter(f.c);
      f.c.Bump();
      f.t = NewType(TypeKind::Tuple, f.begin, f.c.pos);
      if (f.inner.AtEnd()) return Finish(f, AddType(p_, f.t));
      f.base = p_.elem_stack.size();
      return Call(f, kFirst, Job::Type, true, true);
    case kFirst: {
      TypeId first = f.result;
      if (!f.inner.AtEnd()) {
        p_.elem_stack.push_back(first);
        return Goto(f, kNext);
      }
      f.t.kind = TypeKind::Paren;
      f.t.elem = first;
      TypeId id = AddType(p_, f.t);
      bool is_bound = p_.tree.types[first].kind == TypeKind::Path;
      if (f.allow_plus && is_bound && AtPunct(f.c, '+')) {
        return Call(f, kTail, Job::BareObject, false, true, first);
      }
      return Finish(f, id);
    }
    case kNext:
      if (!f.inner.AtEnd()) {
        if (!f.inner.EatPunct(',')) return Fail(ErrorAt(f.inner, msg::ExpectedCommaOrParen));
        if (!f.inner.AtEnd()) return Call(f, kElem, Job::Type, true, true);
      }
      TakeElems(p_, f.base, f.t);
      return Finish(f, AddType(p_, f.t));
    case kElem: p_.elem_stack.push_back(f.result); return Goto(f, kNext);
    default:  // kTail
      return Finish(f, f.result);
  }
}

// `[T]` or `[T; N]`; the length is every token up to the `]`.
bool TypeParser::StepBracket(TypeFrame& f) {
  enum : uint8_t { kStart, kAfterElem };
  if (f.step == kStart) {
    f.inner = Enter(f.c);
    f.c.Bump();
    return Call(f, kAfterElem, Job::Type, true, true);
  }
  Type t = NewType(TypeKind::Slice, f.begin, f.c.pos);
  t.elem = f.result;
  if (!f.inner.AtEnd()) {
    if (!f.inner.EatPunct(';')) return Fail(ErrorAt(f.inner, msg::ExpectedSemiOrBracket));
    if (f.inner.AtEnd()) return Fail(ErrorAt(f.inner, msg::ExpectedArrayLength));
    t.kind = TypeKind::Array;
  }
  return Finish(f, AddType(p_, t));
}

// `&'a mut T` and `*const T` / `*mut T`.
bool TypeParser::StepIndirection(TypeFrame& f) {
  enum : uint8_t { kStart, kAfterElem };
  Cursor& c = f.c;
  if (f.step == kAfterElem) {
    f.t.elem = f.result;
    f.t.tokens.end = c.pos;
    return Finish(f, AddType(p_, f.t));
  }
  bool pointer = AtPunct(c, '*');
  c.Bump();
  f.t = NewType(pointer ? TypeKind::Pointer : TypeKind::Reference, f.begin, f.begin);
  if (pointer) {
    if (!AtKeyword(c, "const") && !AtKeyword(c, "mut")) {
      return Fail(ErrorAt(c, msg::ExpectedConstOrMut));
    }
    f.t.is_mut = AtKeyword(c, "mut");
    c.Bump();
  } else {
    uint32_t quote = kNone;
    SkipTrees(c, LifetimeAt(c, &quote));
    f.t.lifetime = quote;
    f.t.is_mut = c.EatIdent("mut");
  }
  return Call(f, kAfterElem, Job::Type, false, false);
}

// `for<'a> unsafe extern "C" fn(A, B) -> C`.
bool TypeParser::StepFnPtr(TypeFrame& f) {
  enum : uint8_t { kHead, kParam, kParamType, kAfterParam, kOutput };
  Cursor& c = f.c;
  switch (f.step) {
    case kHead:
      if (AtKeyword(c, "for"))
        if (!Check(ParseForLifetimes(c))) return false;
      c.EatIdent("unsafe");
      if (c.EatIdent("extern") && c.Peek() != nullptr && c.Peek()->kind == token::Kind::Literal) {
        c.Bump();
      }
      if (!c.EatIdent("fn")) return Fail(ErrorAt(c, msg::ExpectedFn));
      if (!AtOpen(c, token::Delim::Paren)) return Fail(ErrorAt(c, msg::ExpectedParen));
      f.inner = Enter(c);
      c.Bump();
      f.base = p_.elem_stack.size();
      return Goto(f, kParam);
    case kParam:
      if (!f.inner.AtEnd()) {
        if (!Check(SkipFnParamHead(p_, f.inner))) return false;
        if (!AtVariadic(f.inner)) return Call(f, kParamType, Job::Type, true, true);
        SkipTrees(f.inner, 3);
        return Goto(f, kAfterParam);
      }
      f.t = NewType(TypeKind::FnPtr, f.begin, c.pos);
      TakeElems(p_, f.base, f.t);
      if (!AtArrow(c)) return Finish(f, AddType(p_, f.t));
      SkipTrees(c, 2);
      return Call(f, kOutput, Job::Type, false, false);
    case kParamType: p_.elem_stack.push_back(f.result); return Goto(f, kAfterParam);
    case kAfterParam:
      if (f.inner.AtEnd()) return Goto(f, kParam);
      if (!f.inner.EatPunct(',')) return Fail(ErrorAt(f.inner, msg::ExpectedCommaOrParen));
      return Goto(f, kParam);
    default:  // kOutput
      f.t.elem = f.result;
      f.t.tokens.end = c.pos;
      return Finish(f, AddType(p_, f.t));
  }
}

// `dyn A + B`, `impl A + B` (`flag`: after the keyword), or a bare bound list such as
// `?Sized` or `for<'a> Tr<'a>`: a trait object or an `impl` type over the bounds.
bool TypeParser::StepBoundsType(TypeFrame& f) {
  enum : uint8_t { kStart, kAfterBounds };
  if (f.step == kStart) {
    bool is_impl = AtKeyword(f.c, "impl");
    f.t = NewType(is_impl ? TypeKind::ImplTrait : TypeKind::TraitObject, f.begin, f.begin);
    if (f.flag) f.c.Bump();
    f.base = p_.elem_stack.size();
    return Call(f, kAfterBounds, Job::Bounds, false, f.allow_plus);
  }
  if (f.result == 0) return Fail(ErrorAt(f.c, msg::ExpectedTraitBound));
  f.t.tokens.end = f.c.pos;
  TakeElems(p_, f.base, f.t);
  return Finish(f, AddType(p_, f.t));
}

// An invisible group: the type it holds, or an opaque type when it holds something
// else (an expression passed to a macro, say). kGroupInside is the speculative parse,
// which `Unwind` ends with `failed` on any error inside; `base` is the index of the
// state before it in `p.checkpoints`.
bool TypeParser::StepGroup(TypeFrame& f) {
  if (f.step == kGroupStart) {
    f.inner = Enter(f.c);
    f.c.Bump();
    f.base = p_.checkpoints.size();
    p_.checkpoints.emplace_back(p_);
    return Call(f, kGroupInside, Job::Type, true, true);
  }
  if (f.step == kGroupObject) return Finish(f, f.result);
  Type t = NewType(TypeKind::Group, f.begin, f.c.pos);
  if (!f.failed && f.inner.AtEnd()) {
    t.elem = f.result;
  } else {
    p_.checkpoints[f.base].Restore(p_);
  }
  DropCheckpoints(p_, f.base);  // with those of groups inside that failed
  TypeId id = AddType(p_, t);
  bool is_bound = t.elem != kNone && p_.tree.types[t.elem].kind == TypeKind::Path;
  if (f.allow_plus && is_bound && AtPunct(f.c, '+')) {
    return Call(f, kGroupObject, Job::BareObject, false, true, id);
  }
  return Finish(f, id);
}

}  // namespace

error::Result<TypeId> ParseTypeIn(Parser& p, Cursor& c, bool allow_plus) {
  TypeId plain;
  if (TakePlainPath(p, c, &plain)) return plain;
  return TypeParser(p).Run(Job::Type, c, allow_plus);
}

error::Result<uint32_t> ParseBounds(Parser& p, Cursor& c, bool allow_plus) {
  return TypeParser(p).Run(Job::Bounds, c, allow_plus);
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

}  // namespace parse_detail

error::Result<TypeId> ParseType(Tree& tree, Cursor& cursor) {
  TORVANE_CHECK(cursor.tokens == &tree.tokens);
  parse_detail::Parser p(tree);
  return parse_detail::ParseTypeIn(p, cursor, true);
}

}  // namespace torvane::syntax
