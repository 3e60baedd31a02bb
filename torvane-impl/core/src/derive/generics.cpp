/*
 * Decides, by comparing tokens, which field types depend on an item's type parameters or on the
 * item itself, and gathers the trait bounds that follow into a where clause. Both questions about
 * types go through the one walk in `AnyPathType`, each with its own predicate. Bounds have to be
 * inserted before `AugmentWhereClause` renders them, since it reads the entries as they stand at
 * that moment. `SplitForImpl` is independent of them: its where clause carries the user's
 * predicates alone.
 */
#include "derive/generics.h"

namespace torvane::derive {

using syntax::GenericParam;
using syntax::Type;
using syntax::TypeKind;
using token::Builder;
using token::TokenStream;

ParamsInScope::ParamsInScope(const syntax::Tree& tree, const syntax::DeriveInput& input)
    : tree_(tree), input_(input) {
  for (uint32_t i = 0; i < input.generics.param_count; ++i) {
    const GenericParam& p = tree.param(input.generics, i);
    if (p.kind == GenericParam::Kind::Type) names_.push_back(tree.tokens[p.name.begin].text);
  }
}

// Tests the root, then the types pushed on the walk, and stops at the first match. For
// `Vec<Option<T>>` these are the whole type, `Option<T>` and `T`. A type of another kind than
// `Path` is neither tested nor entered.
template <typename Pred>
bool ParamsInScope::AnyPathType(syntax::TypeId id, Pred pred) const {
  syntax::TypeWalk walk(tree_, id);
  do {
    const Type& ty = walk.type();
    if (ty.kind == TypeKind::Path) {
      if (pred(ty)) return true;
      for (uint32_t s = 0; s < ty.count; ++s) {
        const syntax::Segment& seg = tree_.segment(ty, s);
        if (seg.args != syntax::Segment::Args::Angle) continue;
        for (uint32_t a = 0; a < seg.arg_count; ++a) {
          const syntax::GenericArg& arg = tree_.arg(seg, a);
          if (arg.kind == syntax::GenericArg::Kind::Type) walk.Push(arg.type);
        }
      }
    }
  } while (walk.Next());
  return false;
}

bool ParamsInScope::Intersects(syntax::TypeId id) const {
  if (names_.empty()) return false;  // most items declare no type parameter
  return AnyPathType(id, [this](const Type& ty) { return IsParam(ty); });
}

bool ParamsInScope::NamesItem(syntax::TypeId id) const {
  return AnyPathType(id, [this](const Type& ty) { return IsItem(ty); });
}

// A single identifier that names a type parameter, such as `T`, not `T::X` or `r#T`.
bool ParamsInScope::IsParam(const Type& ty) const {
  if (ty.qself != syntax::kNone || ty.leading_colon || ty.count != 1) return false;
  const syntax::Segment& only = tree_.segment(ty, 0);
  const token::Token& ident = tree_.tokens[only.ident];
  if (only.args != syntax::Segment::Args::None || ident.IsRaw()) return false;
  for (base::StringView name : names_) {
    if (name == ident.text) return true;
  }
  return false;
}

// `Self`, or one segment with the item's name and its parameters as the arguments, in
// order: `Tree<'a, T, N>` for `Tree<'a, T: Clone, const N: usize>`.
bool ParamsInScope::IsItem(const Type& ty) const {
  if (ty.qself != syntax::kNone || ty.leading_colon || ty.count != 1) return false;
  const syntax::Segment& only = tree_.segment(ty, 0);
  const token::Token& ident = tree_.tokens[only.ident];
  // `Self` already stands for the item with its own parameters, so there are no arguments to
  // compare.
  if (ident.IsIdent("Self")) return only.args == syntax::Segment::Args::None;
  const token::Token& item = tree_.tokens[input_.ident];
  if (ident.kind != token::Kind::Ident || ident.text != item.text) return false;
  const syntax::Generics& g = input_.generics;
  if (g.param_count == 0) return only.args == syntax::Segment::Args::None;
  // Lifetimes and constants count too: `Tree<T>` within `Tree<'a, T>` has one argument against two
  // parameters and gives false.
  if (only.args != syntax::Segment::Args::Angle || only.arg_count != g.param_count) return false;
  for (uint32_t i = 0; i < g.param_count; ++i) {
    // Position matters: `Pair<B, A>` within `Pair<A, B>` is another type, with another
    // implementation.
    token::Sequence arg = token::SequenceOf(tree_.tokens, tree_.arg(only, i).tokens);
    if (!token::SameTokens(arg, token::SequenceOf(tree_.tokens, tree_.param(g, i).name))) {
      return false;
    }
  }
  return true;
}

// Types with equal tokens share an entry: `T` inserted with `Debug`, `Display` and `Debug` again
// ends as one entry with two bounds.
void InferredBounds::Insert(TokenStream ty, TokenStream bound) {
  bool inserted = false;
  // The index keeps a view of `ty`'s tokens, which moving the stream leaves in place.
  uint32_t n = types_.Insert(token::SequenceOf(ty), &inserted);
  // Entries and index numbers must grow together, because `n` is used as the position in
  // `entries_`.
  if (inserted) entries_.push_back(Entry{base::Move(ty), {}, {}});
  Entry& entry = entries_[n];
  // A type gets a few distinct bounds at most (the traits the generators name).
  for (token::Range r : entry.bound_of) {
    if (token::SameTokens(token::SequenceOf(entry.bounds, r), token::SequenceOf(bound))) return;
  }
  if (!entry.bounds.empty()) {
    Builder plus;
    plus.Punct('+');
    entry.bounds.push_back(plus.stream()[0]);
  }
  // Taken after the `+` is added, so that the range covers the bound alone and later comparisons
  // do not meet the joiner.
  uint32_t begin = static_cast<uint32_t>(entry.bounds.size());
  entry.bounds.insert(entry.bounds.end(), bound.begin(), bound.end());
  entry.bound_of.push_back(token::Range{begin, static_cast<uint32_t>(entry.bounds.size())});
}

TokenStream InferredBounds::AugmentWhereClause(const syntax::Tree& tree,
                                               const syntax::Generics& generics) const {
  const syntax::WhereClause& w = generics.where_clause;
  bool has_user = w.predicate_count > 0;
  if (!has_user && entries_.empty()) return {};
  Builder b;
  if (w.where_token != syntax::kNone) {
    b.Append(tree.tokens[w.where_token]);
  } else {
    b.Ident("where");
  }
  b.Append(tree.tokens, w.predicates);
  // `where T: Clone,` brings its own comma, `where T: Clone` needs one before the first inferred
  // predicate, and without user predicates none may follow `where`.
  bool needs_comma = has_user && !w.trailing_comma;
  for (const Entry& e : entries_) {
    if (needs_comma) b.Span(token::kCallSite).Punct(',');
    b.Append(e.ty).Span(token::kCallSite).Punct(':').Append(e.bounds);
    needs_comma = true;
  }
  return b.Take();
}

SplitGenerics SplitForImpl(const syntax::Tree& tree, const syntax::Generics& generics) {
  SplitGenerics out;
  if (generics.param_count > 0) {
    Builder impl, type;
    impl.Punct('<');
    type.Punct('<');
    for (uint32_t i = 0; i < generics.param_count; ++i) {
      const GenericParam& p = tree.param(generics, i);
      if (i > 0) impl.Punct(','), type.Punct(',');
      // An impl header allows no defaults and type arguments take no bounds, so `T: Clone = u8`
      // gives `T: Clone` here and `T` below.
      impl.Append(tree.tokens, p.no_default);
      type.Append(tree.tokens, p.name);
    }
    impl.Punct('>');
    type.Punct('>');
    out.impl_generics = impl.Take();
    out.type_generics = type.Take();
  }
  const syntax::WhereClause& w = generics.where_clause;
  // Asks for predicates, not for the keyword, so a bare `where` gives an empty clause.
  if (w.predicate_count > 0) {
    Builder where;
    where.Append(tree.tokens[w.where_token]).Append(tree.tokens, w.predicates);
    out.where_clause = where.Take();
  }
  return out;
}

bool HasTypeParam(const syntax::Tree& tree, const syntax::Generics& generics) {
  for (uint32_t i = 0; i < generics.param_count; ++i) {
    if (tree.param(generics, i).kind == GenericParam::Kind::Type) return true;
  }
  return false;
}

void RenderTrait(Trait trait, Builder& out) {
  // Indexed by the numeric value of `Trait`, so the names must keep the order of that enum.
  static constexpr base::StringView kNames[] = {"Debug",    "Display",  "Octal",
                                                "LowerHex", "UpperHex", "Pointer",
                                                "Binary",   "LowerExp", "UpperExp"};
  out.Span(token::kCallSite).Code("::core::fmt::").Ident(kNames[static_cast<uint8_t>(trait)]);
}

TokenStream RenderTrait(Trait trait) {
  token::Builder b;
  RenderTrait(trait, b);
  return b.Take();
}

}  // namespace torvane::derive
