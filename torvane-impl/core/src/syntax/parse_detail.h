// Internals shared by the parser's files: the state of one parse, token tests and the
// entry points each file gives the others.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // uint32_t
#include "base/string_view.h"
#include "base/vector.h"

#include "error/error.h"
#include "syntax/cursor.h"
#include "syntax/messages.h"
#include "syntax/tree.h"

namespace torvane::syntax::parse_detail {

struct Parser;

// Sizes of every array a parse appends to; restoring drops what a failed speculative
// parse added.
struct Checkpoint {
  explicit Checkpoint(const Parser& p);
  void Restore(Parser& p) const;
  size_t attributes, types, segments, args, params, fields, variants, elems;
  size_t segment_stack, arg_stack, elem_stack;
};

// One construct being parsed by the type parser (type.cpp), which keeps these on a stack
// of its own rather than recursing, so that types nest as deep as the input does.
struct TypeFrame {
  enum class Job : uint8_t {
    Type,
    PathType,
    BareObject,
    Path,
    Segments,
    Bounds,
    Paren,
    Bracket,
    Indirection,
    FnPtr,
    BoundsType,
    Group,
  };
  Job job = Job::Type;
  uint8_t step = 0;         // where the job resumes
  bool allow_plus = false;  // `+` may continue the type
  bool flag = false;        // BoundsType: after `dyn`/`impl`
  bool from_inner = false;  // started from the parent's `inner`, else its `c`
  bool done = false;        // finished with `value`
  bool failed = false;      // Group: the speculative parse failed
  Cursor c;                 // the frame's position; its end position once done
  Cursor inner;             // the contents of the group the frame is in
  uint32_t begin = 0;       // the first token of the type
  uint32_t value = 0;       // the result for the parent; Bounds: the count so far
  uint32_t result = 0;      // the last child's value
  uint32_t mark = 0;        // Segments: where a parenthesised argument began
  size_t base = 0;          // size of the segment or element stack at the start; Group:
                            // its checkpoint
  size_t arg_base = 0;      // size of the argument stack at the start
  Type t;                   // the node being built
  Segment seg{};
  GenericArg arg{};
};

// The state of one parse. A node's children must be contiguous in the tree's arrays,
// but nested nodes are built while the children are collected, so segments, arguments
// and element lists are gathered on these stacks and copied out when the node is done.
struct Parser {
  explicit Parser(Tree& t) : tree(t), ts(t.tokens) {}
  Tree& tree;
  const token::TokenStream& ts;
  base::Vector<Segment> segment_stack;
  base::Vector<GenericArg> arg_stack;
  base::Vector<TypeId> elem_stack;
  base::Vector<TypeFrame> type_frames;   // the type parser's stack; one run at a time
  base::Vector<Checkpoint> checkpoints;  // before each speculative parse of the type parser
};

// Moves `stack[base..]` to the end of `out`; returns the index of the first moved entry.
template <typename T>
uint32_t FlushStack(base::Vector<T>& stack, size_t base, base::Vector<T>& out) {
  auto first = static_cast<uint32_t>(out.size());
  out.insert(out.end(), stack.begin() + static_cast<std::ptrdiff_t>(base), stack.end());
  stack.resize(base);
  return first;
}

// A cursor over the group whose Open is the cursor's next token, never reaching past
// the outer cursor's end.
Cursor Enter(const Cursor& outer);

// The error `text` at the cursor's next token (the whole group for an Open), or at the
// closing delimiter of the cursor's group when it is at its end.
error::Error ErrorAt(const Cursor& c, base::StringView text);

// `::`: a joint `:` followed by `:`.
bool AtPathSep(const Cursor& c);
// `->`.
bool AtArrow(const Cursor& c);
// A single `c` that does not start a longer operator with the next punctuation, such as
// `=` but not `==` or `=>`, `:` but not `::`.
bool AtLonePunct(const Cursor& c, char ch);

// A lifetime at the cursor: `'` and an identifier, or an invisible group holding just
// one. Returns the number of token trees it takes (0 when there is none) and sets
// `*quote` to the index of its `'`.
uint32_t LifetimeAt(const Cursor& c, uint32_t* quote = nullptr);
void SkipTrees(Cursor& c, uint32_t trees);

// An identifier that may name an item, field, variant or generic parameter.
bool IsNameIdent(const token::Token& t);
// An identifier that may be a segment of a type path (`self`, `super`, `crate`, `Self`
// included).
bool IsSegmentIdent(const token::Token& t);

// type.cpp
error::Result<TypeId> ParseTypeIn(Parser& p, Cursor& c, bool allow_plus);
// `+`-separated bounds (a trailing `+` allowed), each trait bound's type pushed onto
// `p.elem_stack`; returns how many bounds there were, lifetimes included.
error::Result<uint32_t> ParseBounds(Parser& p, Cursor& c, bool allow_plus);
// `'a + 'b`, a trailing `+` allowed.
void SkipLifetimeBounds(Cursor& c);
// `for<'a, 'b: 'a>`.
error::Status ParseForLifetimes(Cursor& c);
// A generic argument that can only be a constant: a block, a literal, `-` and a literal,
// `true` or `false`. Returns the number of token trees (0 for none).
uint32_t ConstArgAt(const Cursor& c);

// attr.cpp
error::Result<AttrList> ParseOuterAttrs(Parser& p, Cursor& c);
error::Result<Range> ParseVisibility(Cursor& c);
// `::a::b`: identifiers of any kind separated by `::`. Sets `*is_ident` for a single
// identifier without a leading `::`.
error::Status ParseModPath(Cursor& c, bool* is_ident);

// expr.cpp
// The tokens of the expression at the cursor, up to a `,` outside any group or
// generic arguments, or the end.
error::Result<Range> SkipExpression(Parser& p, Cursor& c);

}  // namespace torvane::syntax::parse_detail
