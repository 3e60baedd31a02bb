// The syntax tree of a derive input. Nodes live in the flat arrays of a `Tree` and refer
// to each other and to the input tokens by 32-bit index; a node's tokens are a `Range` of
// the input stream, so printing a node back is copying that range.
#pragma once

#include <cstdint>  // uint32_t, uint8_t
#include "base/inline.h"
#include "base/vector.h"

#include "token/token.h"

namespace torvane::syntax {

using token::kNone;
using token::Range;

// `#[path ...]`: `tokens` runs from the `#` to the closing `]`.
struct Attribute {
  enum class Style : uint8_t { Path, List, NameValue };
  Range tokens;
  Range path;          // the path inside the brackets
  bool path_is_ident;  // one segment, no leading `::`, no generic arguments
  Style style;
  uint32_t args;  // List: index of the argument group's Open; NameValue: the `=`
};

// A run of attributes in `Tree::attributes`.
struct AttrList {
  uint32_t first = 0;
  uint32_t count = 0;
};

using TypeId = uint32_t;

enum class TypeKind : uint8_t {
  Path,         // a::b<T>, <T as Tr>::X, also `Self`
  Reference,    // &'a mut T
  Pointer,      // *const T
  Slice,        // [T]
  Array,        // [T; N]
  Tuple,        // (A, B), ()
  FnPtr,        // unsafe extern "C" fn(A) -> B, for<'a> fn(&'a u8)
  TraitObject,  // dyn A + 'a, also a bare bound list such as `Tr + Send`
  ImplTrait,    // impl A + B
  Never,        // !
  Infer,        // _
  Paren,        // (T)
  Macro,        // m!(...)
  Group,        // an invisible group holding a type
};

// One segment of a path; its generic arguments are `Tree::args[first_arg ..+ arg_count]`.
struct Segment {
  enum class Args : uint8_t { None, Angle, Paren };
  uint32_t ident;  // token index of the segment's identifier
  Args args;
  uint32_t first_arg;
  uint32_t arg_count;
  TypeId output = kNone;  // Paren: the type after `->` (`Fn(A) -> B`); else kNone
};

struct GenericArg {
  enum class Kind : uint8_t { Lifetime, Type, Const, AssocType, Constraint };
  Kind kind;
  Range tokens;
  TypeId type;                // Type: the type; AssocType: the bound type (`Item = T`); else kNone
  uint32_t lifetime = kNone;  // Lifetime: the token index of its `'`, which an invisible
                              // group (a `$l:lifetime`) may hold; else kNone
};

// Children have lower ids than their parent. Types nest as deep as the input does, so
// code walking them keeps its own stack.
struct Type {
  TypeKind kind;
  Range tokens;
  // Path: segments are `Tree::segments[first ..+ count]`; `qself` is the type inside
  // `<T as Tr>::` (kNone without one); `leading_colon` for `::a::b`. Macro: the segments
  // of the macro's path.
  // Tuple: the element types; FnPtr: the parameter types; TraitObject, ImplTrait: one
  // type per trait bound (the bound's path, or the invisible group holding it; lifetime
  // bounds are not listed): all `Tree::elems[first ..+ count]`.
  uint32_t first = 0;
  uint32_t count = 0;
  TypeId qself = kNone;
  bool leading_colon = false;
  // Reference: `lifetime` is the token index of its `'` (kNone when elided).
  uint32_t lifetime = kNone;
  // Reference, Pointer, Slice, Array, Paren, Group: the inner type (kNone for a group
  // whose contents are not one type). FnPtr: the type after `->`, kNone without one.
  TypeId elem = kNone;
  // Path with `qself` and `as`: the first `qself_position` segments name the trait
  // (`<T as a::Tr>::X` has 2); 0 for `<T>::X`.
  uint32_t qself_position = 0;
  bool is_mut = false;  // Reference and Pointer: `&mut T`, `*mut T`
};

struct GenericParam {
  enum class Kind : uint8_t { Lifetime, Type, Const };
  Kind kind;
  Range tokens;      // attributes, name, bounds and default
  Range no_default;  // `tokens` without `= default`
  Range name;        // `'a` (two tokens), `T` or `N`
  AttrList attrs;
  Range bounds;       // after the `:` up to the default, `+` included; empty without
  TypeId ty = kNone;  // Const: the parameter's type
};

struct WhereClause {
  uint32_t where_token = kNone;  // kNone when the item has no where clause
  Range predicates;              // after `where`, trailing comma included
  uint32_t predicate_count = 0;
  bool trailing_comma = false;
};

struct Generics {
  Range params_tokens;  // from `<` to `>`; empty without a parameter list
  uint32_t first_param = 0;
  uint32_t param_count = 0;
  WhereClause where_clause;
};

struct Field {
  AttrList attrs;
  Range tokens;  // attributes to the end of the type
  Range vis;
  uint32_t ident = kNone;  // token index of the name; kNone for a positional field
  TypeId ty = kNone;
};

struct Fields {
  enum class Kind : uint8_t { Named, Unnamed, Unit };
  Kind kind = Kind::Unit;
  uint32_t first = 0;  // in `Tree::fields`
  uint32_t count = 0;
  uint32_t group = kNone;  // Named, Unnamed: token index of the Open of `{..}` / `(..)`
};

struct Variant {
  AttrList attrs;
  Range tokens;  // attributes to the end of the discriminant
  uint32_t ident = 0;
  Fields fields;
  Range discriminant;  // the expression after `=`; empty without one
};

struct DeriveInput {
  enum class Data : uint8_t { Struct, Enum, Union };
  AttrList attrs;
  Range tokens;  // the whole item
  Range vis;
  Data data = Data::Struct;
  uint32_t keyword = 0;  // token index of `struct`, `enum` or `union`
  uint32_t ident = 0;
  Generics generics;
  Fields fields;  // struct and union
  uint32_t first_variant = 0;
  uint32_t variant_count = 0;
};

// Owns every node of one parsed input and refers to its token stream.
struct Tree {
  explicit Tree(const token::TokenStream& stream) : tokens(stream) {}
  const token::TokenStream& tokens;
  base::Vector<Attribute> attributes;
  base::Vector<Type> types;
  base::Vector<Segment> segments;
  base::Vector<GenericArg> args;
  base::Vector<GenericParam> params;
  base::Vector<Field> fields;
  base::Vector<Variant> variants;
  base::Vector<TypeId> elems;  // child lists of Tuple, FnPtr, TraitObject, ImplTrait

  const Attribute& attr(AttrList list, uint32_t i) const { return attributes[list.first + i]; }
  const Type& type(TypeId id) const { return types[id]; }
  // The type inside any invisible groups around `id` (a `$t:ty` a declarative macro
  // passed on), so that type queries see what the user wrote: for type nodes what
  // `Cursor::Peeled` is for tokens.
  TORVANE_INLINE const Type& peeled(TypeId id) const {
    while (types[id].kind == TypeKind::Group && types[id].elem != kNone) id = types[id].elem;
    return types[id];
  }
  const Field& field(const Fields& f, uint32_t i) const { return fields[f.first + i]; }
  const Segment& segment(const Type& t, uint32_t i) const { return segments[t.first + i]; }
  TypeId element(const Type& t, uint32_t i) const { return elems[t.first + i]; }
  const GenericArg& arg(const Segment& s, uint32_t i) const { return args[s.first_arg + i]; }
  const GenericParam& param(const Generics& g, uint32_t i) const {
    return params[g.first_param + i];
  }
};

// A walk into the types inside a type: it visits the first type, then each type pushed
// while visiting, last pushed first, all with invisible groups looked through. It keeps
// its own stack, as types nest as deep as the input does:
//   TypeWalk walk(tree, id);
//   do { ... walk.type() ... walk.Push(inner); } while (walk.Next());
class TypeWalk {
 public:
  TORVANE_INLINE TypeWalk(const Tree& tree, TypeId first)
      : tree_(tree), type_(&tree.peeled(first)) {}
  TORVANE_INLINE ~TypeWalk() {}

  // The type being visited.
  TORVANE_INLINE const Type& type() const { return *type_; }
  TORVANE_INLINE void Push(TypeId id) { pending_.push_back(id); }
  // Moves on to the next type; false when there is none.
  TORVANE_INLINE bool Next() {
    if (pending_.empty()) return false;
    type_ = &tree_.peeled(pending_.back());
    pending_.pop_back();
    return true;
  }

 private:
  const Tree& tree_;
  const Type* type_;
  base::Vector<TypeId> pending_;  // stays empty for a type without arguments
};

}  // namespace torvane::syntax
