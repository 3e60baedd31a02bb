// Which field types mention a type parameter, and the where-clause bounds a generated
// implementation infers from what it does with such fields.
#pragma once

#include "base/string_view.h"
#include "base/vector.h"

#include "derive/attr.h"
#include "syntax/tree.h"
#include "token/builder.h"
#include "token/sequence.h"

namespace torvane::derive {

class ParamsInScope {
 public:
  ParamsInScope(const syntax::Tree& tree, const syntax::DeriveInput& input);
  bool Intersects(syntax::TypeId ty) const;
  // Whether the type holds the item itself with its own generic arguments (`Self`,
  // `Tree<T>` in `enum Tree<T>`), looked into as `Intersects` does: a bound by a trait
  // the derive implements on such a type holds only if that implementation applies.
  bool NamesItem(syntax::TypeId ty) const;

 private:
  // Whether `pred` holds for a path type in `id`, looking into path type arguments only.
  template <typename Pred>
  bool AnyPathType(syntax::TypeId id, Pred pred) const;
  bool IsParam(const syntax::Type& ty) const;
  bool IsItem(const syntax::Type& ty) const;
  const syntax::Tree& tree_;
  const syntax::DeriveInput& input_;
  base::Vector<base::StringView> names_;
};

// `::core::fmt::«Trait»`.
void RenderTrait(Trait trait, token::Builder& out);
token::TokenStream RenderTrait(Trait trait);

class InferredBounds {
 public:
  void Insert(token::TokenStream ty, token::TokenStream bound);
  void Insert(token::TokenStream ty, Trait bound) { Insert(base::Move(ty), RenderTrait(bound)); }

  // The item's where clause with the inferred predicates after the user's; the `where`
  // keyword and predicates, or nothing when there is no predicate at all.
  token::TokenStream AugmentWhereClause(const syntax::Tree& tree,
                                        const syntax::Generics& generics) const;

 private:
  struct Entry {
    token::TokenStream ty;
    token::TokenStream bounds;            // joined by `+`
    base::Vector<token::Range> bound_of;  // each bound's tokens in `bounds`
  };
  base::Vector<Entry> entries_;  // in order of first insertion, as `types_` numbers them
  token::SequenceIndex types_;   // over the entries' types
};

// The pieces of an item's generics for an implementation header.
struct SplitGenerics {
  token::TokenStream impl_generics;  // `<'a, T: Bound, const N: usize>`, no defaults
  token::TokenStream type_generics;  // `<'a, T, N>`
  token::TokenStream where_clause;   // as written; empty without predicates
};
SplitGenerics SplitForImpl(const syntax::Tree& tree, const syntax::Generics& generics);

// Whether the item declares a type parameter (lifetimes and constants do not count).
bool HasTypeParam(const syntax::Tree& tree, const syntax::Generics& generics);

}  // namespace torvane::derive
