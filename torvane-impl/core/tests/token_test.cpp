// The token model's own helpers: keywords, and token sequences compared and indexed by
// their tokens, each as a table.
#include "token/sequence.h"

#include <gtest/gtest.h>

#include <string>       // std::string
#include <string_view>  // std::string_view

#include "base/arena.h"
#include "harness.h"
#include "token/builder.h"
#include "token/token.h"

namespace torvane::token {
namespace {

class TokenTest : public ::testing::Test {
 protected:
  // `source` lexed, `$( .. )` spelling an invisible group.
  TokenStream Tokens(std::string_view source) {
    lex::Lexed lexed = lex::Lex(source);
    EXPECT_FALSE(lexed.error) << source;
    return testing::MakeInvisibleGroups(lexed.tokens);
  }

  base::Arena arena_;
  base::ArenaScope scope_{arena_};
};

TEST_F(TokenTest, Keywords) {
  // Every strict and reserved keyword of the 2021 edition.
  for (std::string_view word :
       {"as",    "break",  "const",    "continue", "crate",  "else", "enum",  "extern", "false",
        "fn",    "for",    "if",       "impl",     "in",     "let",  "loop",  "match",  "mod",
        "move",  "mut",    "pub",      "ref",      "return", "self", "Self",  "static", "struct",
        "super", "trait",  "true",     "type",     "unsafe", "use",  "where", "while",  "async",
        "await", "dyn",    "abstract", "become",   "box",    "do",   "final", "macro",  "override",
        "priv",  "typeof", "unsized",  "virtual",  "yield",  "try"}) {
    EXPECT_TRUE(IsKeyword(word)) << word;
  }
  for (std::string_view word :
       {"", "a", "_", "a_", "ass", "sel", "selff", "Type", "unions", "union", "macro_rules",
        "continues", "overrides", "raw", "String", "zzz", "\xC3\xA9t\xC3\xA9", "yields"}) {
    EXPECT_FALSE(IsKeyword(word)) << word;
  }
}

TEST_F(TokenTest, SameTokens) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  static constexpr Case kCases[] = {
      {"Vec<T>", "Vec<T>", true},
      {"Vec < T >", "Vec<T>", true},  // spacing and spans do not count
      {"Vec<$(T)>", "Vec<T>", true},  // invisible groups are looked through
      {"$(Vec<T>)", "Vec<T>", true},
      {"a::b", "a: :b", false},  // inner jointness counts
      {"Vec<Vec<T>>", "Vec<Vec<T> >", false},
      {"r#type", "type", false},  // a raw identifier is another name
      {"&'a T", "&'b T", false},
      {"[u8; 4]", "[u8; 4usize]", false},
      {"(T)", "[T]", false},
      {"(T)", "(T,)", false},
      {"Vec<T>", "Vec<T", false},
      {"", "", true},
      {"", "$()", true},
  };
  for (const Case& c : kCases) {
    TokenStream a = Tokens(c.a), b = Tokens(c.b);
    EXPECT_EQ(SameTokens(SequenceOf(a), SequenceOf(b)), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(SameTokens(SequenceOf(b), SequenceOf(a)), c.same) << c.b << " vs " << c.a;
  }
  // A last punctuation is joint when more punctuation follows it in the source; that
  // does not make the type another one.
  TokenStream joint = Tokens("Vec<T>,");
  TokenStream alone = Tokens("Vec<T>");
  ASSERT_TRUE(joint[3].IsJoint());
  EXPECT_TRUE(SameTokens(SequenceOf(joint, Range{0, 4}), SequenceOf(alone)));
}

TEST_F(TokenTest, SequenceIndexNumbersDistinctSequences) {
  TokenStream ts = Tokens("A B<T> A B < T > $(A) C");
  SequenceIndex index;
  struct Step {
    Range range;
    uint32_t number;
    bool inserted;
  };
  const Step kSteps[] = {
      {{0, 1}, 0, true},   {{1, 5}, 1, true},    {{5, 6}, 0, false},
      {{6, 10}, 1, false}, {{10, 13}, 0, false}, {{13, 14}, 2, true},
  };
  for (const Step& s : kSteps) {
    bool inserted = false;
    EXPECT_EQ(index.Insert(SequenceOf(ts, s.range), &inserted), s.number) << s.range.begin;
    EXPECT_EQ(inserted, s.inserted) << s.range.begin;
  }
  // Thousands of types, each found again after the table has grown many times.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "T" + std::to_string(i) + " ";
  TokenStream names = Tokens(many);
  SequenceIndex big;
  for (uint32_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(big.Insert(SequenceOf(names, {i, i + 1})), i);
  }
  for (uint32_t i = 0; i < names.size(); ++i) {
    bool inserted = true;
    EXPECT_EQ(big.Insert(SequenceOf(names, {i, i + 1}), &inserted), i);
    EXPECT_FALSE(inserted);
  }
}

// Fixed code lives in static storage, as the engine's own does: its tokens point into
// it (clang rejects such an object as a local constant).
constexpr FixedCode<13> kBalanced{"fn f(&self) -> [u8; 2]"};
constexpr FixedCode<4> kOpens{"{ match x {"};
constexpr FixedCode<3> kCloses{"} ) ,"};
constexpr FixedCode<3> kCloseOpen{") , ("};

// Code made into tokens by the compiler appends exactly what the same text does when
// the builder scans it: groups complete inside, or opening and closing across calls,
// and the builder's span when it has one.
TEST_F(TokenTest, FixedCodeIsCode) {
  struct Case {
    const CodeRun& fixed;
    CodeText text;
    int closes_after;  // of the two groups open before and those the code leaves open
  };
  const Case kCases[] = {
      {kBalanced, "fn f(&self) -> [u8; 2]", 2},
      {kOpens, "{ match x {", 4},
      {kCloses, "} ) ,", 0},
      {kCloseOpen, ") , (", 2},
  };
  for (SpanId span : {kCallSite, SpanId{7}}) {
    for (const Case& c : kCases) {
      Builder fixed, scanned;
      for (Builder* b : {&fixed, &scanned}) b->Open(Delim::Brace).Span(span).Open(Delim::Paren);
      fixed.Code(c.fixed);
      scanned.Code(c.text);
      for (Builder* b : {&fixed, &scanned}) {
        b->Span(3);
        for (int i = 0; i < c.closes_after; ++i) b->Close();
      }
      TokenStream a = fixed.Take(), b = scanned.Take();
      ASSERT_EQ(a.size(), b.size()) << c.closes_after;
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind) << i;
        EXPECT_EQ(a[i].flag, b[i].flag) << i;
        EXPECT_EQ(std::string_view(a[i].text), std::string_view(b[i].text)) << i;
        EXPECT_EQ(a[i].span, b[i].span) << i;
        EXPECT_EQ(a[i].partner, b[i].partner) << i;
        EXPECT_EQ(a[i].slot, b[i].slot) << i;
      }
    }
  }
}

// Vectors take their elements from the current arena: of every size, small blocks
// sharing chunks with interned text and large ones in chunks of their own, aligned and
// kept intact as they grow.
TEST_F(TokenTest, VectorsInTheArena) {
  base::Vector<uint8_t> bytes;
  base::Vector<uint64_t> words;
  TokenStream tokens;
  for (uint32_t i = 0; i < 100000; ++i) {
    bytes.push_back(static_cast<uint8_t>(i));
    words.push_back(i * 3ull);
    if (i % 7 == 0) (void)arena_.Intern("odd");  // leaves the next block unaligned
    Token t;
    t.partner = i;
    tokens.push_back(t);
    base::Vector<uint16_t> scratch(i % 5, static_cast<uint16_t>(i));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(scratch.data()) % alignof(uint64_t), 0u) << i;
  }
  for (uint32_t i = 0; i < 100000; ++i) {
    ASSERT_EQ(bytes[i], static_cast<uint8_t>(i));
    ASSERT_EQ(words[i], i * 3ull);
    ASSERT_EQ(tokens[i].partner, i);
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(words.data()) % alignof(uint64_t), 0u);
}

}  // namespace
}  // namespace torvane::token
