// The syntax parser over tables of source items: odd-but-valid items parse into a
// consistent tree and print stably, key facts of their trees, and invalid items with
// their messages and ranges.
#include <gtest/gtest.h>

#include <iterator>  // std::size
#include <string>
#include <string_view>
#include <vector>

#include "base/arena.h"
#include "base/check.h"
#include "harness.h"
#include "lex/lex.h"
#include "syntax/messages.h"
#include "syntax/parse.h"
#include "token/print.h"

namespace torvane::syntax {
namespace {

using token::Kind;
using token::TokenStream;

using torvane::testing::Item;
using torvane::testing::TextCase;

// Parses tables of source items and checks the trees from three sides: that their ranges agree
// with each other, that they hold the right facts, and that bad items give the right message at
// the right place. For the facts, a family of mutually recursive functions turns a tree into one
// line of text, with token ranges printed in canonical spacing. `CheckTree` needs no expected
// value, so it also runs on items whose outcome is not known beforehand. The valid and the invalid
// table each serve two tests. The type parser, the expression scanner and damaged group links have
// tests of their own.
std::string Text(const Tree& tree, Range r) { return token::Print(tree.tokens, r); }

// ---- Describing a tree compactly, for the facts table ----

std::string DescribeType(const Tree& tree, TypeId id);

// Describes the child types in source order and calls back into `DescribeType` for each, so
// nesting is followed to its end. No children gives an empty string, which is how `()` becomes
// `tuple()`.
std::string DescribeList(const Tree& tree, const Type& t, std::string_view sep) {
  std::string out;
  for (uint32_t i = 0; i < t.count; ++i) {
    if (i > 0) out += sep;
    out += DescribeType(tree, tree.element(t, i));
  }
  return out;
}

// A type argument is written without a label and the other kinds with one. A bare name counts as a
// type: in `Foo<1, N>` the description is `const 1, N`, since the syntax alone does not say
// whether `N` is a constant.
std::string DescribeArg(const Tree& tree, const GenericArg& a) {
  switch (a.kind) {
    case GenericArg::Kind::Lifetime: return "lt " + Text(tree, a.tokens);
    case GenericArg::Kind::Const: return "const " + Text(tree, a.tokens);
    case GenericArg::Kind::Type: return DescribeType(tree, a.type);
    // The whole argument is printed, then its type if the value is one: `Item = u8` gives `assoc
    // Item = u8 => u8`. For `N = 3` the type is `kNone`, which must not be looked up, and the text
    // stays `assoc N = 3`.
    case GenericArg::Kind::AssocType:
      return "assoc " + Text(tree, a.tokens) +
             (a.type == kNone ? "" : " => " + DescribeType(tree, a.type));
    case GenericArg::Kind::Constraint: return "constraint " + Text(tree, a.tokens);
  }
  return "?";
}

// For a qualified path, the segments of the trait and those after the `>` are in one list, and
// `qself_position` is the index where the second part starts. `<T as a::Tr<u8>>::X<'a>` has
// segments `a`, `Tr` and `X` and position 2, which reads `<T>a::Tr<u8>|X<lt 'a>`.
std::string DescribePath(const Tree& tree, const Type& t) {
  std::string out = t.leading_colon ? "::" : "";
  if (t.qself != kNone) out += "<" + DescribeType(tree, t.qself) + ">";
  for (uint32_t i = 0; i < t.count; ++i) {
    const Segment& s = tree.segment(t, i);
    // Tested before `i > 0` because the position can be 0: `<T>::Y` names no trait, and its first
    // segment still needs the mark, giving `<T>|Y`.
    if (t.qself != kNone && i == t.qself_position) {
      out += "|";
    } else if (i > 0) {
      out += "::";
    }
    out += token::Print(tree.tokens, Range{s.ident, s.ident + 1});
    // Only a segment without an argument list leaves here. One with an empty list goes on and
    // prints its brackets, so `Fn()` stays distinct from `Fn`.
    if (s.args == Segment::Args::None) continue;
    out += s.args == Segment::Args::Angle ? "<" : "(";
    for (uint32_t j = 0; j < s.arg_count; ++j) {
      out += (j > 0 ? ", " : "") + DescribeArg(tree, tree.arg(s, j));
    }
    out += s.args == Segment::Args::Angle ? ">" : ")";
    // The return type belongs to the segment and not to the path, so it is printed right after the
    // closing parenthesis, as in `Fn(u8, u16) -> u8`.
    if (s.output != kNone) out += " -> " + DescribeType(tree, s.output);
  }
  return out;
}

// Paths read like the source (`|` marks where `as Trait` ends); other kinds are named.
std::string DescribeType(const Tree& tree, TypeId id) {
  const Type& t = tree.type(id);
  // Described up front because many kinds below use it. A node without this child gets an empty
  // string, and `kNone` is never used as an index.
  std::string elem = t.elem == kNone ? "" : DescribeType(tree, t.elem);
  switch (t.kind) {
    case TypeKind::Path: return DescribePath(tree, t);
    case TypeKind::Reference:
      // A lifetime is two tokens, the quote and the name, and `t.lifetime` is the index of the
      // first, hence the range of length two.
      return "&" +
             (t.lifetime == kNone ? "" : Text(tree, Range{t.lifetime, t.lifetime + 2}) + " ") +
             (t.is_mut ? "mut " : "") + elem;
    case TypeKind::Pointer: return (t.is_mut ? "*mut " : "*const ") + elem;
    case TypeKind::Slice: return "[" + elem + "]";
    case TypeKind::Array:  // the length runs from past the `;` to the `]`
      // In `[T; N + 1]` the tokens are numbered 0 to 6 and the element ends at 2, so the length
      // starts at 3, past the `;`. The node ends at 7, and one less leaves out the `]`, which
      // gives `N + 1`.
      return "[" + elem + "; " +
             Text(tree, Range{tree.type(t.elem).tokens.end + 1, t.tokens.end - 1}) + "]";
    case TypeKind::Tuple: return "tuple(" + DescribeList(tree, t, ", ") + ")";
    case TypeKind::FnPtr:
      // An empty `elem` means there is no return type. Qualifiers, parameter names and a final
      // `...` are left out of the description: `for<'a> unsafe extern "C" fn(x: u8, ...) -> u8`
      // reads `fn(u8) -> u8`.
      return "fn(" + DescribeList(tree, t, ", ") + ")" + (elem.empty() ? "" : " -> " + elem);
    // The elements are the trait bounds alone. `dyn Tr + 'a + Send` gives `dyn(Tr + Send)`, and
    // the `?` of `?Sized` is not shown either. Bounds written without `dyn`, as in `Box<Tr +
    // Send>`, come out the same way.
    case TypeKind::TraitObject: return "dyn(" + DescribeList(tree, t, " + ") + ")";
    case TypeKind::ImplTrait: return "impl(" + DescribeList(tree, t, " + ") + ")";
    case TypeKind::Never: return "never";
    case TypeKind::Infer: return "infer";
    case TypeKind::Paren: return "paren(" + elem + ")";
    case TypeKind::Macro: return "macro(" + Text(tree, t.tokens) + ")";
    case TypeKind::Group:
      // An invisible group whose contents are not a type has no child: `$(1 + 2)` is `opaque(1 +
      // 2)`, while `$(u8)` is `group(u8)`.
      return t.elem == kNone ? "opaque(" + Text(tree, t.tokens) + ")" : "group(" + elem + ")";
  }
  return "?";
}

std::string DescribeFields(const Tree& tree, const Fields& f) {
  // A unit struct adds nothing, whereas an empty list still gets its brackets: `struct S()` ends
  // in ` ()`.
  if (f.kind == Fields::Kind::Unit) return "";
  std::string out = f.kind == Fields::Kind::Named ? " {" : " (";
  for (uint32_t i = 0; i < f.count; ++i) {
    const Field& field = tree.field(f, i);
    if (i > 0) out += ", ";
    // Emptiness is judged by the range and not by the printed text. An empty invisible group `$()`
    // is a range with tokens that prints as nothing, so that field reads `vis() u8`.
    if (!field.vis.empty()) out += "vis(" + Text(tree, field.vis) + ") ";
    if (field.ident != kNone) out += Text(tree, Range{field.ident, field.ident + 1}) + ": ";
    out += DescribeType(tree, field.ty);
  }
  return out + (f.kind == Fields::Kind::Named ? "}" : ")");
}

// Parameters are listed in source order, each with the parts it has. The where clause follows as a
// count, with a comma if one ended the clause, so `where T: X, U: Y,` becomes `where 2,`.
std::string DescribeGenerics(const Tree& tree, const Generics& g) {
  std::string out;
  for (uint32_t i = 0; i < g.param_count; ++i) {
    const GenericParam& p = tree.param(g, i);
    out += i == 0 ? " <" : ", ";
    out += p.kind == GenericParam::Kind::Lifetime ? "lt "
           : p.kind == GenericParam::Kind::Const  ? "const "
                                                  : "type ";
    out += Text(tree, p.name);
    if (!p.bounds.empty()) out += " bounds(" + Text(tree, p.bounds) + ")";
    if (p.ty != kNone) out += " ty(" + DescribeType(tree, p.ty) + ")";
    // `no_default` covers the parameter up to the `=` and equals the full range when there is no
    // default. For `T = u8` starting at token 9 it ends at 10 and the parameter at 12, so the
    // default is token 11, one past the `=`.
    if (p.no_default.end != p.tokens.end) {
      out += " default(" + Text(tree, Range{p.no_default.end + 1, p.tokens.end}) + ")";
    }
    // The closing bracket is written inside the loop, so a list without parameters prints nothing
    // and `struct S<>;` reads like `struct S;`.
    if (i + 1 == g.param_count) out += ">";
  }
  const WhereClause& w = g.where_clause;
  // Presence is decided by the `where` token and not by the count, since `struct S where;` has a
  // clause with no predicates and reads `where 0`.
  if (w.where_token != kNone) {
    out += " where " + std::to_string(w.predicate_count) + (w.trailing_comma ? "," : "");
  }
  return out;
}

std::string Describe(const Tree& tree, const DeriveInput& d) {
  // Indexed by the numeric value of `d.data`, so the names have to stay in the order of the
  // enumerators.
  static constexpr std::string_view kData[] = {"struct", "enum", "union"};
  std::string out(kData[static_cast<int>(d.data)]);
  out += " " + Text(tree, Range{d.ident, d.ident + 1});
  // The visibility is put in front first and the attribute count after it, which leaves the count
  // leftmost: `2 attrs vis(pub) struct S`.
  if (!d.vis.empty()) out = "vis(" + Text(tree, d.vis) + ") " + out;
  if (d.attrs.count > 0) out = std::to_string(d.attrs.count) + " attrs " + out;
  // Generics and the where clause are written before the fields for all items, although a tuple
  // struct has its clause last: `struct S<T>(T) where T: X;` reads `struct S <type T> where 1
  // (T)`.
  out += DescribeGenerics(tree, d.generics);
  if (d.data != DeriveInput::Data::Enum) return out + DescribeFields(tree, d.fields);
  out += " {";
  for (uint32_t i = 0; i < d.variant_count; ++i) {
    const Variant& v = tree.variants[d.first_variant + i];
    out += (i > 0 ? ", " : "") + Text(tree, Range{v.ident, v.ident + 1});
    out += DescribeFields(tree, v.fields);
    if (!v.discriminant.empty()) out += " = " + Text(tree, v.discriminant);
  }
  return out + "}";
}

// ---- Consistency of any tree ----

bool Inside(Range inner, Range outer) {
  return !inner.empty() && outer.begin <= inner.begin && inner.end <= outer.end;
}

// Where a type must end given its kind and children: a node's range is exactly its
// tokens.
void CheckTypeRange(const Tree& tree, TypeId id) {
  const Type& t = tree.type(id);
  const TokenStream& ts = tree.tokens;
  SCOPED_TRACE("type `" + Text(tree, t.tokens) + "`");
  // This and the next check are fatal because `first` and `last` below index the stream with the
  // range; an empty range or one past the end would read the wrong tokens.
  ASSERT_FALSE(t.tokens.empty());
  ASSERT_LE(t.tokens.end, ts.size());
  const token::Token& first = ts[t.tokens.begin];
  const token::Token& last = ts[t.tokens.end - 1];
  // Asks that a child lie within its parent, not that both end together. A fatal failure returns
  // from the lambda alone, so the checks that follow still run.
  auto child_ends = [&](TypeId child) { ASSERT_TRUE(Inside(tree.type(child).tokens, t.tokens)); };
  if (t.elem != kNone) child_ends(t.elem);
  if (t.qself != kNone) child_ends(t.qself);
  bool bracketed = t.kind == TypeKind::Slice || t.kind == TypeKind::Array ||
                   t.kind == TypeKind::Tuple || t.kind == TypeKind::Paren ||
                   t.kind == TypeKind::Group;
  if (bracketed) {
    // The kind is made certain before `partner` is used. For `(T)` at tokens 4 to 6 the distance
    // is 2, and 4 + 2 + 1 = 7 is the exclusive end.
    ASSERT_EQ(first.kind, Kind::Open);
    EXPECT_EQ(t.tokens.begin + first.partner + 1, t.tokens.end);
  }
  if (t.kind == TypeKind::Reference || t.kind == TypeKind::Pointer) {
    // Nothing follows the type pointed to, so both end at the same token. A `+` after `&'a T` that
    // had been taken into the reference would show up here.
    EXPECT_EQ(tree.type(t.elem).tokens.end, t.tokens.end);
  }
  if (t.kind == TypeKind::Macro) {
    EXPECT_EQ(last.kind, Kind::Close);
  }
  if (t.kind == TypeKind::Never || t.kind == TypeKind::Infer) {
    EXPECT_EQ(t.tokens.size(), 1u);
  }
  if (t.kind == TypeKind::Path) {
    // Guards `t.count - 1` on the next line, which would wrap for a path without segments.
    ASSERT_GT(t.count, 0u);
    const Segment& s = tree.segment(t, t.count - 1);
    EXPECT_TRUE(ts[s.ident].kind == Kind::Ident);
    // The last segment decides where a path ends, and the return type is tested first because it
    // comes after the arguments. `Fn(u8) -> u8` ends with the `u8`, `a::b` right after `b`,
    // `Vec<u8>` at its `>` and `Fn(u8)` at the closing parenthesis.
    if (s.output != kNone) {
      EXPECT_EQ(tree.type(s.output).tokens.end, t.tokens.end);
    } else if (s.args == Segment::Args::None) {
      EXPECT_EQ(s.ident + 1, t.tokens.end);
    } else if (s.args == Segment::Args::Angle) {
      EXPECT_TRUE(last.IsPunct('>'));
    } else {
      EXPECT_EQ(last.kind, Kind::Close);
    }
    for (uint32_t i = 0; i < t.count; ++i) {
      const Segment& seg = tree.segment(t, i);
      for (uint32_t j = 0; j < seg.arg_count; ++j) {
        const GenericArg& a = tree.arg(seg, j);
        EXPECT_TRUE(Inside(a.tokens, t.tokens));
        if (a.type != kNone) {
          EXPECT_TRUE(Inside(tree.type(a.type).tokens, a.tokens));
        }
        // A plain type argument ends exactly with its type.
        if (a.kind == GenericArg::Kind::Type) {
          EXPECT_EQ(tree.type(a.type).tokens.end, a.tokens.end);
        }
      }
    }
  }
  if (t.kind == TypeKind::FnPtr && t.elem != kNone) {
    EXPECT_EQ(tree.type(t.elem).tokens.end, t.tokens.end);
  }
  if (t.kind == TypeKind::Tuple || t.kind == TypeKind::FnPtr || t.kind == TypeKind::TraitObject ||
      t.kind == TypeKind::ImplTrait) {
    for (uint32_t i = 0; i < t.count; ++i) child_ends(tree.element(t, i));
  }
}

void CheckTree(const Tree& tree, const DeriveInput& d) {
  // Goes through the nodes by id and not down from the fields, so it also covers types in bounds,
  // defaults and where clauses, and any node that nothing refers to.
  for (TypeId id = 0; id < tree.types.size(); ++id) CheckTypeRange(tree, id);
  for (const Attribute& a : tree.attributes) {
    EXPECT_TRUE(tree.tokens[a.tokens.begin].IsPunct('#'));
    EXPECT_TRUE(Inside(a.path, a.tokens));
    // An attribute has an argument position exactly when its style is not a bare path; the
    // comparison of two truth values checks both directions.
    EXPECT_EQ(a.args == kNone, a.style == Attribute::Style::Path);
  }
  for (const Field& f : tree.fields) {
    // The type is the last part of a field, so a separating comma must not be counted in.
    EXPECT_EQ(tree.type(f.ty).tokens.end, f.tokens.end);
  }
  for (uint32_t i = 0; i < d.variant_count; ++i) {
    const Variant& v = tree.variants[d.first_variant + i];
    if (!v.discriminant.empty()) {
      EXPECT_EQ(v.discriminant.end, v.tokens.end);
    }
  }
  // The item has to reach the last token, which shows that nothing was left over.
  EXPECT_EQ(d.tokens.end, tree.tokens.size());
}

// ---- Odd but valid items ----

constexpr std::string_view kValid[] = {
    // attributes
    "#[derive(Error)] #[doc = \"x\"] #[a::b::c] #[::root] #[unsafe(no_mangle)] #[x[1, 2]] "
    "#[y{}] #[z = 1 + 2] #[self::w] struct S;",
    "/// doc\n/** block */ #[cfg_attr(test, derive(Debug))] pub struct S { /// f\n a: u8 }",
    "#[$(doc = \"x\")] #[$(a::b)(c)] #[$($(p))] struct S;",
    // visibility
    "pub(crate) struct S(pub u8, pub(self) u8, pub(super) u8, pub(in crate::a) u8, crate u8,"
    " pub (u8, u16), crate::X);",
    "pub(in ::a::b) enum E { pub A }",
    "crate struct S { crate a: u8, b: crate::X }",
    "$(pub(crate)) struct S { $() a: u8, $(pub) b: u8, $($(pub(super))) c: u8 }",
    "struct S($() u8, $(pub) $(u8), $(u16));",
    // keywords and names
    "union U { a: u32, b: f32 }",
    "pub union U<T: Copy> where T: Clone { a: T, b: u8, }",
    "struct union;",
    "struct r#type { r#fn: r#u8, r#struct: u8 }",
    "enum r#enum {}",
    // generics
    "struct S<'a, 'b: 'a + 'c, 'c: , 'd: 'a +,>(&'a u8, &'b u8);",
    "struct S<T: ?Sized + Clone + for<'a> Fn(&'a u8) -> u8 + 'static, U: (?Sized) + (Clone),"
    " V: ?for<'a> Tr<'a>, W: for<'a> ?Tr<'a>, X:>(T, U);",
    "struct S<I: Iterator<Item = u8>, J: Tr<Assoc: Bound + 'static>, K: Tr<Gat<'a> = u8>, L = u8,"
    " const N: usize = 3, const M: u8 = { 1 + 2 }, const O: i32 = -1, const P: bool = true,"
    " const Q: usize = N>;",
    "struct S<#[cfg(x)] T, #[a] 'a, #[b] const N: usize>(T, &'a u8);",
    "struct S<>;",
    "struct S<T,>;",
    "struct S<T = dyn Tr + Send, U = (), F: async Fn() -> u8 = fn()>(Box<T>);",
    "struct S<T: $(Clone) + $('a), U = $(u8)>(T);",
    // where clauses
    "struct S<T> where T: X { a: T }",
    "struct S<T>(T) where T: X;",
    "struct S<T> where T: X;",
    "struct S<'a, T> where 'a: 'static, for<'b> &'b T: X, Vec<T>: Clone, T: A + B, T:, "
    "<T as Tr>::X: Copy, { a: &'a T }",
    "enum E<T> where T: Copy, { A(T) }",
    "struct S where;",
    "struct S<T> where $(T): Clone, T: $(Tr<u8>) {}",
    // fields and variants
    "struct S { #[a] pub a: u8, #[b] b: u16, }",
    "struct S();",
    "struct S {}",
    "enum E {}",
    "enum E { #[a] A, B(u8, #[x] u16,), C { x: u8, }, D = 1, N(u8) = 3, }",
    "enum E { D = f::<A, B>(), F = <A as B<C, D>>::C, G = a < b, H = c > d, I = { 1, 2 },"
    " J = x as Foo<A, B>, K = |a, b| a + b, L = 1 << 2 < 3, M = S::<T, U>::C, "
    "O = <<A as B>::C as D<E, F>>::G, P = x.f::<A, B>(), Q = (a, b).0, R = if a < b { c }"
    " else { d }, T = move |a: Vec<u8, A>, b| -> Vec<u8, B> { a }, U = || 0, V = 'a: loop {}"
    ", W = m!(a, b), X = $(a, b), Y = x.await < y, Z = a..b }",
    "enum E { A = -1, B = 'x' as isize, C = 0x10 | 0b1, D = !0 >> 2 }",
    // paths
    "struct S(Self, crate::A, super::B, self::C, ::std::D, a::b::<T>::c, <T as Tr>::X, <T>::X,"
    " <Vec<T> as a::Tr<u8>>::Y<'a>, <T as ::a::Tr>::Z, Self::Assoc);",
    "struct S(<<A as B>::C as D>::E, Vec<Vec<u8>>, Vec<<T as Tr>::X>, Vec<<T>::X>);",
    "struct S(dyn::foo, r#dyn, async::x);",
    // type forms
    "struct S<'a, T>(&'a mut T, &T, &&T, *const T, *mut T, [T], [T; 4], [u8; N + 1], (), (T,),"
    " (T, u8), (T), !, _, &'static str, &'_ u8);",
    "struct S(for<'a> unsafe extern \"C\" fn(u8, ...) -> u8, fn(x: u8, _: u16), extern fn(),"
    " unsafe fn() -> !, fn(#[a] u8), fn(u8,) -> (u8,), unsafe extern \"C\" fn(x: u8, args: ...),"
    " for<'a, 'b: 'a,> fn(&'a u8) -> &'b u8);",
    "struct S(Box<dyn Tr + 'a + Send>, Box<dyn for<'a> Fn(&'a u8)>, impl Tr + Send, Box<Tr + Send>,"
    " Box<?Sized>, Box<dyn (Tr) + Send>, Box<(Tr) + Send>, &'a (dyn Tr + Send), Box<dyn 'a + Tr>,"
    " Box<dyn Tr +>, Box<for<'a> Tr<'a>>, &dyn Tr, &impl Tr);",
    "struct S(m!(a b), a::m![x], m!{y}, Foo<1, -1, {N + 1}, N, 'a, true, \"s\">);",
    "struct S(Foo<Item = u8, Item: Clone + 'static, Item<'a> = T, N = 3, Item = dyn Tr + Send>,"
    " Fn(u8) -> u8, Box<dyn FnMut(u8, u16)>, Option<fn() -> Result<(), ()>>, Foo<'_, 'static>);",
    "struct S(Fn() -> u8 + Send, Box<Fn(u8) -> u8 + Send>, Box<dyn Fn() -> Box<dyn Tr> + Send>);",
    // invisible groups
    "struct S($(u8), Vec<$(T)>, $(1 + 2), $($(Vec<u8>)), &$('a) u8, Foo<$('a), $(3)>,"
    " $(Tr) + Send);",
    "struct S<'a, T> { $(pub) a: $(Vec<u8>), b: $(<T as Tr>::X), c: $($(&'a T)) }",
};

TEST(SyntaxTest, ValidItemsParseConsistentlyAndPrintStably) {
  for (std::string_view source : kValid) {
    SCOPED_TRACE(source);
    Item item(source);
    ASSERT_FALSE(item.lexed.error.has_value());
    Tree& tree = item.tree;
    error::Result<DeriveInput> d = item.Parse();
    ASSERT_TRUE(d.ok()) << d.error().messages()[0].text << " @ "
                        << lex::FormatRange(item.lexed, d.error().messages()[0].first,
                                            d.error().messages()[0].last);
    CheckTree(tree, d.value());
    // Checks that printing settles: the text is lexed and printed again and must not change. It is
    // compared with the first printing and not with the source, whose spacing differs. Invisible
    // groups print as their contents alone, so the second stream can have fewer tokens for the
    // same text.
    std::string printed = token::Print(tree.tokens, d.value().tokens);
    lex::Lexed again = lex::Lex(printed);
    ASSERT_FALSE(again.error.has_value()) << printed;
    EXPECT_EQ(token::Print(again.tokens), printed);
  }
}

// Dropping any one token of a valid item must give a tree or an error, never a crash or
// a read out of bounds (run under the sanitizers to see the latter).
TEST(SyntaxTest, ItemsWithATokenMissingNeverCrash) {
  for (std::string_view source : kValid) {
    Item item(source);
    for (uint32_t drop = 0; drop < item.tokens.size(); ++drop) {
      Kind k = item.tokens[drop].kind;
      // Delimiters are kept because without one of them the remaining tokens would no longer form
      // balanced groups.
      if (k == Kind::Open || k == Kind::Close) continue;
      // The copy leaves out one token, which makes the distances of the groups around it too long.
      // In `(a, b)` the parentheses are 4 apart, and 3 once `a` is gone.
      TokenStream ts(item.tokens.begin(), item.tokens.begin() + drop);
      ts.insert(ts.end(), item.tokens.begin() + drop + 1, item.tokens.end());
      // Re-link the groups around the gap.
      TokenStream relinked = torvane::testing::MakeInvisibleGroups(ts);
      Tree tree(relinked);
      error::Result<DeriveInput> d = ParseDeriveInput(tree);
      // Either outcome is accepted, since some items stay valid, for instance when `pub` is
      // dropped. A tree that is returned must still be consistent.
      if (d.ok()) CheckTree(tree, d.value());
    }
  }
}

// ---- Facts of parsed trees ----

struct FactCase {
  std::string_view source;
  std::string_view description;
};

// Descriptions follow the notation of the functions above. In the row `$() u8, $(pub) $(u8),
// $(u16)` the same kind of group plays two parts: an empty one or one holding `pub` is the
// visibility, while `$(u16)` is the field's type.
constexpr FactCase kFacts[] = {
    {"#[a] #[b] pub struct S { pub a: u8, b: Vec<u8>, }",
     "2 attrs vis(pub) struct S {vis(pub) a: u8, b: Vec<u8>}"},
    {"struct S(pub (u8, u16), pub (crate) u8, crate::X);",
     "struct S (vis(pub) tuple(u8, u16), vis(pub (crate)) u8, crate::X)"},
    {"struct S($() u8, $(pub) $(u8), $(u16));",
     "struct S (vis() u8, vis(pub) group(u8), group(u16))"},
    {"struct S<'a, 'b: 'a + 'c, T: ?Sized + 'a = u8, const N: usize = { 1 }> where T: X, U: Y,;",
     "struct S <lt 'a, lt 'b bounds('a + 'c), type T bounds(? Sized + 'a) default(u8), "
     "const N ty(usize) default({ 1 })> where 2,"},
    {"struct S<T>(T) where T: X;", "struct S <type T> where 1 (T)"},
    {"struct S<T> where T: X, Vec<T>: Y { a: T }", "struct S <type T> where 2 {a: T}"},
    {"union U { a: u32 }", "union U {a: u32}"},
    {"struct union;", "struct union"},
    {"enum E { A, B(u8), C { x: u8 }, D = f::<A, B>(), F = a < b, G = x as T<A, B>, }",
     "enum E {A, B (u8), C {x: u8}, D = f ::< A , B > (), F = a < b, G = x as T < A , B >}"},
    {"enum E { K = |a, b| a + b, L = 1 << 2 < 3, O = <<A as B>::C as D<E, F>>::G }",
     "enum E {K = | a , b | a + b, L = 1 << 2 < 3, O = << A as B >:: C as D < E , F >>:: G}"},
    {"struct S(<T as a::Tr<u8>>::X<'a>, <T>::Y, ::a::b::<T>::c, Self);",
     "struct S (<T>a::Tr<u8>|X<lt 'a>, <T>|Y, ::a::b<T>::c, Self)"},
    {"struct S<'a>(&'a mut T, &T, *const T, *mut [T], [T; N + 1], (), (T,), (T), !, _);",
     "struct S <lt 'a> (&'a mut T, &T, *const T, *mut [T], [T; N + 1], tuple(), "
     "tuple(T), paren(T), never, infer)"},
    {"struct S(for<'a> unsafe extern \"C\" fn(x: u8, ...) -> u8, fn(#[a] _: u8, u16));",
     "struct S (fn(u8) -> u8, fn(u8, u16))"},
    {"struct S(Box<dyn Tr + 'a + Send>, impl Tr, Box<Tr + Send>, Box<dyn (?Sized) + for<'a> F>);",
     "struct S (Box<dyn(Tr + Send)>, impl(Tr), Box<dyn(Tr + Send)>, Box<dyn(Sized + F)>)"},
    {"struct S(Box<(Tr) + Send>, &(dyn A + B), &dyn A, $(Tr) + Send);",
     "struct S (Box<dyn(Tr + Send)>, &paren(dyn(A + B)), &dyn(A), dyn(group(Tr) + Send))"},
    {"struct S(Foo<Item = u8, Item: Clone, Item<'a> = T, N = 3>, Fn(u8, u16) -> u8);",
     "struct S (Foo<assoc Item = u8 => u8, constraint Item : Clone, assoc Item < 'a > = T => T, "
     "assoc N = 3>, Fn(u8, u16) -> u8)"},
    {"struct S(Foo<1, -1, {N}, N, 'a, true>, m!(a b), a::m![x], m!{});",
     "struct S (Foo<const 1, const - 1, const { N }, N, lt 'a, const true>, macro(m ! (a b)), "
     "macro(a :: m ! [x]), macro(m ! {}))"},
    {"struct S(Fn() -> u8 + Send, Box<dyn Fn() -> Box<dyn Tr> + Send>, dyn::x);",
     "struct S (dyn(Fn() -> u8 + Send), Box<dyn(Fn() -> Box<dyn(Tr)> + Send)>, dyn::x)"},
    {"struct S($(1 + 2), Vec<$(T)>, &$('a) u8, Foo<$('a), $($(u8))>);",
     "struct S (opaque(1 + 2), Vec<group(T)>, &'a u8, Foo<lt 'a, group(group(u8))>)"},
};

TEST(SyntaxTest, TreesHoldTheItemsFacts) {
  for (const FactCase& c : kFacts) {
    SCOPED_TRACE(c.source);
    Item item(c.source);
    ASSERT_FALSE(item.lexed.error.has_value());
    Tree& tree = item.tree;
    error::Result<DeriveInput> d = item.Parse();
    ASSERT_TRUE(d.ok()) << d.error().messages()[0].text;
    EXPECT_EQ(Describe(tree, d.value()), c.description);
  }
}

TEST(SyntaxTest, AttributesRecordPathStyleAndArguments) {
  Item item("#[a] #[b::c(x)] #[::d = 1] #[e[y]] #[$(f = 2)] /// g\nstruct S;");
  Tree& tree = item.tree;
  error::Result<DeriveInput> d = item.Parse();
  ASSERT_TRUE(d.ok());
  struct Expected {
    std::string_view tokens, path;
    bool is_ident;
    Attribute::Style style;
    std::string_view args;  // from `args` to the end of the brackets
  };
  // A path counts as an identifier when it is one name with no leading colons, so `b::c` and `::d`
  // do not. The row for `$(f = 2)` shows that a group around the contents of an attribute does not
  // hide its path or value.
  const Expected expected[] = {
      {"# [a]", "a", true, Attribute::Style::Path, ""},
      {"# [b :: c (x)]", "b :: c", false, Attribute::Style::List, "(x)"},
      {"# [:: d = 1]", ":: d", false, Attribute::Style::NameValue, "= 1"},
      {"# [e [y]]", "e", true, Attribute::Style::List, "[y]"},
      {"# [f = 2]", "f", true, Attribute::Style::NameValue, "= 2"},
      {"# [doc = \" g\"]", "doc", true, Attribute::Style::Path, ""},
  };
  // Fatal because the loop runs over the parsed attributes and uses the same index in `expected`.
  ASSERT_EQ(d.value().attrs.count, std::size(expected));
  for (uint32_t i = 0; i < d.value().attrs.count; ++i) {
    const Attribute& a = tree.attr(d.value().attrs, i);
    const Expected& e = expected[i];
    SCOPED_TRACE(e.tokens);
    EXPECT_EQ(Text(tree, a.tokens), e.tokens);
    EXPECT_EQ(Text(tree, a.path), e.path);
    EXPECT_EQ(a.path_is_ident, e.is_ident);
    if (i + 1 == std::size(expected)) continue;  // the doc attribute is checked below
    EXPECT_EQ(a.style, e.style);
    if (a.args != kNone) {
      // The arguments end one before the end of the attribute, which leaves out the `]`. In
      // `#[b::c(x)]` they start at token 6, the attribute ends at 10, and tokens 6 to 8 are `(x)`.
      EXPECT_EQ(Text(tree, Range{a.args, a.tokens.end - 1}), e.args);
    }
  }
  // `/// g` is lexed as `#[doc = " g"]`, so it counts as a name with a value.
  EXPECT_EQ(tree.attr(d.value().attrs, 5).style, Attribute::Style::NameValue);
}

// The parser takes the longest type at the cursor and leaves the rest for its caller. `A + B` is
// one type, a trait object without `dyn`, but after `&'a T` or `fn() -> u8` the `+` is left alone.
TEST(SyntaxTest, ParseTypeStopsAfterTheType) {
  struct Case {
    std::string_view source, type, rest;
  };
  const Case cases[] = {
      {"Vec<u8> x", "Vec < u8 >", "x"},      {"&'a T + Send", "& 'a T", "+ Send"},
      {"A + B, C", "A + B", ", C"},          {"fn() -> u8 + Send", "fn () -> u8", "+ Send"},
      {"dyn A + B = 3", "dyn A + B", "= 3"}, {"T: Clone", "T", ": Clone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Item item(c.source);
    Tree& tree = item.tree;
    Cursor cursor = Cursor::Over(tree.tokens);
    error::Result<TypeId> ty = ParseType(tree, cursor);
    ASSERT_TRUE(ty.ok());
    EXPECT_EQ(Text(tree, tree.type(ty.value()).tokens), c.type);
    // After a successful parse `cursor.pos` is the first token that is not part of the type, which
    // is what a caller goes on from.
    EXPECT_EQ(Text(tree, Range{cursor.pos, cursor.end}), c.rest);
  }
}

// The expression scanner stops at the comma that ends an expression, or fails.
TEST(SyntaxTest, SkipExpressionStopsAtTheCommaThatEndsIt) {
  // expected: the tokens left after the scan, or "error: message"
  static const TextCase kCases[] = {
      {"a + b", ""},
      {"f(x, y), z = 1", ", z = 1"},
      {"Point { x: 1, y: 2 }, w", ", w"},
      {"if p { Point } else { q }, w", ", w"},
      {"match v { _ => 0 }", ""},
      {"while i < n { i += 1 }", ""},
      {"for x in xs { f(x) }", ""},
      {"if let Some(x) = y { x } else { 0 }", ""},
      {"if a { b } else if c { d } else { e }, x = 1", ", x = 1"},
      {"|x| x + 1", ""},
      {"|a, b| a + b, c", ", c"},
      {"move |x| x", ""},
      {"async move { 1 }", ""},
      {"|x| -> u8 { x }", ""},
      {"for<'a> |x: &'a u8| *x", ""},
      {"x as u8, y", ", y"},
      {"x as Vec<u8, A>, y", ", y"},
      {"x.await", ""},
      {"x.0", ""},
      {"x.len()", ""},
      {"x.into::<u8>()", ""},
      {"f::<A, B>(c), d", ", d"},
      {"<A as Tr<B, C>>::X, d", ", d"},
      {"a < b, c > d", ", c > d"},
      {"x?", ""},
      {"v[0]", ""},
      {"'outer: loop { break 'outer }", ""},
      {"return", ""},
      {"return x", ""},
      {"break", ""},
      {"continue 'a", ""},
      {"..", ""},
      {"&raw const x", ""},
      {"&mut x", ""},
      {"&raw", ""},
      {"#[attr] x", ""},
      {", x", "error: expected expression"},
      {"x as, y", "error: expected type"},
      {"|x| -> , y", "error: expected type"},
      {"-1.5e3 * -x, y", ", y"},
      {"!done && r#match", ""},
  };
  for (const TextCase& c : kCases) {
    // Each row gets an arena of its own, and the order of declarations matters: the tokens and the
    // tree are destroyed first, then the scope, and the arena last.
    base::Arena arena;
    base::ArenaScope scope(arena);
    lex::Lexed lexed = lex::Lex(c.input);
    ASSERT_FALSE(lexed.error) << c.input;
    // The scanner is handed a tree because an expression can contain types, after `as` or in a
    // closure's return type. This is why `x as, y` can fail with `expected type`.
    Tree scratch(lexed.tokens);
    Cursor cursor = Cursor::Over(lexed.tokens);
    error::Status status = SkipExpression(scratch, cursor);
    // A status converts to true when it holds an error, so the first branch is the failure. The
    // rows on `<` show the hard case: `a < b, c > d` stops at the comma, while the comma in `<A as
    // Tr<B, C>>::X` lies between type arguments and is passed over.
    std::string rest = status ? "error: " + std::string(status->messages()[0].text)
                              : token::Print(lexed.tokens, token::Range{cursor.pos, cursor.end});
    EXPECT_EQ(rest, c.expected) << c.input;
  }
}

// ---- Invalid items ----

struct InvalidCase {
  std::string source;
  std::string_view message;
  std::string_view range;
};

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::vector<InvalidCase>& InvalidCases() {
  // The range is that of the token the parser stopped at. When a group ends too early, that is its
  // closing delimiter, as for `&'a` in parentheses. When the input ends, it is the last token:
  // `struct S` reports the `S`. A group that is itself wrong is reported whole, as 1:10-1:16 for
  // `{ u8 }`.
  static const std::vector<InvalidCase> cases = {
      {"fn f() {}", msg::ExpectedItem, "1:1-1:3"},
      {"#[a] pub", msg::ExpectedItem, "1:6-1:9"},
      {"union { a: u8 }", msg::ExpectedItem, "1:1-1:6"},
      {"struct;", msg::ExpectedIdent, "1:7-1:8"},
      {"struct fn;", msg::ExpectedIdent, "1:8-1:10"},
      {"struct S { _: u8 }", msg::ExpectedIdent, "1:12-1:13"},
      {"struct S(a::);", msg::ExpectedIdent, "1:13-1:14"},
      {"#[a::] struct S;", msg::ExpectedIdent, "1:6-1:7"},
      {"struct S<1>;", msg::ExpectedGenericParam, "1:10-1:11"},
      {"struct S<T U>;", msg::ExpectedCommaOrAngle, "1:12-1:13"},
      {"struct S(Vec<u8 u16>);", msg::ExpectedCommaOrAngle, "1:17-1:20"},
      {"struct S { a u8 }", msg::ExpectedColon, "1:14-1:16"},
      {"struct S<const N> {}", msg::ExpectedColon, "1:17-1:18"},
      {"struct S where T {}", msg::ExpectedColon, "1:18-1:20"},
      {"struct S { a: u8 b: u8 }", msg::ExpectedComma, "1:18-1:19"},
      {"struct S(u8 u16);", msg::ExpectedComma, "1:13-1:16"},
      {"enum E { A B }", msg::ExpectedComma, "1:12-1:13"},
      {"struct S(fn(u8 u16));", msg::ExpectedCommaOrParen, "1:16-1:19"},
      {"struct S((u8 u16));", msg::ExpectedCommaOrParen, "1:14-1:17"},
      {"struct S", msg::ExpectedBody, "1:8-1:9"},
      {"struct S = 1;", msg::ExpectedBody, "1:10-1:11"},
      {"struct S where T: X = 1;", msg::ExpectedBraceOrSemi, "1:21-1:22"},
      {"enum E;", msg::ExpectedBrace, "1:7-1:8"},
      {"union U(u8);", msg::ExpectedBrace, "1:8-1:12"},
      {"struct S(u8)", msg::ExpectedSemi, "1:12-1:13"},
      {"struct S(u8) where T: X", msg::ExpectedSemi, "1:23-1:24"},
      {"enum E { A = }", msg::ExpectedExpression, "1:14-1:15"},
      {"enum E { A = , B }", msg::ExpectedExpression, "1:14-1:15"},
      {"struct S; x", msg::TrailingTokens, "1:11-1:12"},
      {"struct S {};", msg::TrailingTokens, "1:12-1:13"},
      {"# struct S;", msg::ExpectedBracket, "1:3-1:9"},
      {"#![a] struct S;", msg::InnerAttribute, "1:2-1:3"},
      {"#[$(a b)(x)] struct S;", msg::AttrPathTrailing, "1:7-1:8"},
      {"#[$(a b)] struct S;", msg::ExpectedAttrArgs, "1:7-1:8"},
      {"#[a b] struct S;", msg::ExpectedAttrArgs, "1:5-1:6"},
      {"#[a =] struct S;", msg::ExpectedAttrValue, "1:6-1:7"},
      {"#[a(b) c] struct S;", msg::AttrArgsTrailing, "1:8-1:9"},
      {"pub(in a b) struct S;", msg::ExpectedCloseParen, "1:10-1:11"},
      {"struct S<T: (Tr u8)>;", msg::ExpectedCloseParen, "1:17-1:19"},
      {"struct S(Vec<u8,>, 1);", msg::ExpectedType, "1:20-1:21"},
      {"struct S { a: }", msg::ExpectedType, "1:15-1:16"},
      {"struct S(&'a);", msg::ExpectedType, "1:13-1:14"},
      {"struct S(mut u8);", msg::ExpectedType, "1:10-1:13"},
      {"struct S({ u8 });", msg::ExpectedType, "1:10-1:16"},
      {"struct S(<T as Tr);", msg::ExpectedGt, "1:18-1:19"},
      {"struct S(<T>);", msg::ExpectedPathSep, "1:13-1:14"},
      {"struct S([u8 u16]);", msg::ExpectedSemiOrBracket, "1:14-1:17"},
      {"struct S([u8;]);", msg::ExpectedArrayLength, "1:14-1:15"},
      {"struct S(*u8);", msg::ExpectedConstOrMut, "1:11-1:13"},
      {"struct S(unsafe u8);", msg::ExpectedFn, "1:17-1:19"},
      {"struct S(fn);", msg::ExpectedParen, "1:12-1:13"},
      {"struct S(dyn);", msg::ExpectedTraitBound, "1:13-1:14"},
      {"struct S(impl + u8);", msg::ExpectedTraitBound, "1:15-1:16"},
      {"struct S<T: ~Tr>;", msg::ExpectedConst, "1:14-1:16"},
      {"struct S(for fn());", msg::ExpectedLt, "1:14-1:16"},
      {"struct S(for<T> fn());", msg::ExpectedLifetime, "1:14-1:15"},
  };
  return cases;
}

TEST(SyntaxTest, InvalidItemsReportMessageAtTheOffendingTokens) {
  for (const InvalidCase& c : InvalidCases()) {
    SCOPED_TRACE(c.source);
    Item item(c.source);
    ASSERT_FALSE(item.lexed.error.has_value());
    error::Result<DeriveInput> d = item.Parse();
    ASSERT_FALSE(d.ok());
    // A single message per item: the parser gives up at the first problem and does not go on to
    // collect others.
    ASSERT_EQ(d.error().messages().size(), 1u);
    const error::Message& m = d.error().messages()[0];
    EXPECT_EQ(m.text, c.message);
    EXPECT_EQ(lex::FormatRange(item.lexed, m.first, m.last), c.range);
  }
}

// Types nest as deep as the input does, beyond what rustc itself compiles (about
// 10,000 parentheses, 3,000 `Option` levels): each case is `kDeep` levels of one shape
// around `u8`, and parses into that many types and no error.
TEST(SyntaxTest, DeepTypesParse) {
  // The bracketed shapes nest this deep plus one for the parentheses of the struct, so the value
  // has to stay below the nesting limit of the lexer; otherwise the check for a lexing error fails
  // first.
  constexpr int kDeep = 20000;
  struct DeepCase {
    std::string type;
    TypeKind outer;
    size_t types;  // in the whole tree
  };
  // The count is the number of nodes added per level times `kDeep`, plus one for the innermost
  // `u8`. A tuple level adds itself and its own `u8`, so 40,001 in all. A `Box<dyn Fn(` level adds
  // three: the `Box` path, the object and the `Fn` path. A qualified path adds one, since its
  // trait is part of the same node.
  const DeepCase cases[] = {
      {Repeat("(", kDeep) + "u8" + Repeat(")", kDeep), TypeKind::Paren, kDeep + 1},
      {Repeat("Option<", kDeep) + "u8" + Repeat(">", kDeep), TypeKind::Path, kDeep + 1},
      {Repeat("(u8, ", kDeep) + "u8" + Repeat(")", kDeep), TypeKind::Tuple, 2 * kDeep + 1},
      {Repeat("&'a mut ", kDeep) + "u8", TypeKind::Reference, kDeep + 1},
      {Repeat("[", kDeep) + "u8" + Repeat("; 2]", kDeep), TypeKind::Array, kDeep + 1},
      {Repeat("$(", kDeep) + "u8" + Repeat(")", kDeep), TypeKind::Group, kDeep + 1},
      {Repeat("fn(", kDeep) + "u8" + Repeat(")", kDeep), TypeKind::FnPtr, kDeep + 1},
      {Repeat("<", kDeep) + "u8" + Repeat(" as Tr>::X", kDeep), TypeKind::Path, kDeep + 1},
      // Box > dyn > Fn(..) > Box ...; Box > Tr + Box ... > the object over both bounds.
      {Repeat("Box<dyn Fn(", kDeep) + "u8" + Repeat(")>", kDeep), TypeKind::Path, 3 * kDeep + 1},
      {Repeat("Box<Tr + ", kDeep) + "u8" + Repeat(">", kDeep), TypeKind::Path, 3 * kDeep + 1},
  };
  for (const DeepCase& c : cases) {
    // The label is cut because these types run to as many as 260,000 characters.
    SCOPED_TRACE(c.type.substr(0, 20));
    std::string source = "struct S(" + c.type + ");";
    Item item(source);
    ASSERT_FALSE(item.lexed.error.has_value());
    error::Result<DeriveInput> d = item.Parse();
    ASSERT_TRUE(d.ok()) << d.error().messages()[0].text;
    const Tree& tree = item.tree;
    const Type& ty = tree.type(tree.field(d.value().fields, 0).ty);
    EXPECT_EQ(ty.kind, c.outer);
    // The field's type must end where the struct's parentheses close: the index of the group plus
    // its distance is the index of the closing token, which is also the exclusive end of the type.
    EXPECT_EQ(ty.tokens.end, d.value().fields.group + tree.tokens[d.value().fields.group].partner);
    // An exact count also shows that no nodes are left in the tree from an attempt that was given
    // up.
    EXPECT_EQ(tree.types.size(), c.types);
  }
}

TEST(SyntaxTest, EveryMessageIsExpectedSomewhere) {
  for (std::string_view text : msg::kAll) {
    bool found = false;
    // Whole texts are compared, and it is the contents that count, not the address of the
    // constant.
    for (const InvalidCase& c : InvalidCases()) found = found || c.message == text;
    EXPECT_TRUE(found) << text;
  }
}

TEST(SyntaxTest, MalformedGroupLinksAreAnInternalError) {
  // `struct S((u8), u16);`: the outer group is tokens 2 to 8, the inner 3 to 5.
  struct Link {
    uint32_t token;
    uint32_t partner;
  };
  struct Case {
    const char* what;
    std::vector<Link> links;
    bool brace_close = false;  // the inner group closes with another delimiter
  };
  // The intact distances are 6 for tokens 2 and 8, and 2 for tokens 3 and 5. In the last row each
  // pair agrees with itself, 2 with 5 and 3 with 8, yet the two ranges overlap without one holding
  // the other, so checking pairs one by one would not find it.
  const Case kCases[] = {
      {"past the end", {{2, 0xFFFFFFFFu}}},
      {"an empty link", {{3, 0}}},
      {"a close pointing elsewhere", {{5, 1}}},
      {"another delimiter", {}, true},
      {"crossing groups", {{2, 3}, {5, 3}, {3, 5}, {8, 5}}},
  };
  for (const Case& c : kCases) {
    Item item("struct S((u8), u16);");
    // The links refer to tokens by number, so this fixes the numbering they depend on.
    ASSERT_EQ(item.tokens.size(), 10u);
    for (const Link& l : c.links) item.tokens[l.token].partner = l.partner;
    // The `flag` of a `Close` token holds its delimiter. The links stay correct in this row, and
    // the two ends of the inner group differ in kind.
    if (c.brace_close) item.tokens[5].flag = static_cast<uint8_t>(token::Delim::Brace);
    Tree& tree = item.tree;
    // Broken links are a broken precondition and not a mistake in the source, so they are thrown
    // as `InternalError` and do not come back as an error result. The changes were made in
    // `item.tokens`, and `tree` has to read those same tokens for them to count.
    EXPECT_THROW((void)ParseDeriveInput(tree), base::InternalError) << c.what;
  }
}

}  // namespace
}  // namespace torvane::syntax
