// The bridge buffer: groups nested far deeper than rustc compiles survive both
// directions, malformed input buffers are errors, and the fuzz targets' copy of the
// bridge's decoding rules accepts exactly what the bridge does.
#include <gtest/gtest.h>

#include <cstdint>      // uint8_t, uint32_t
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "base/arena.h"
#include "fuzz/bridge_rules.h"
#include "std_interop.h"
#include "wire/wire.h"

namespace torvane::wire {
namespace {

using token::Kind;
using token::TokenStream;

// Builds a buffer record by record.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& Tag(wire::Tag tag) { return Byte(static_cast<uint8_t>(tag)); }
  Bytes& Byte(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Bytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& Text(std::string_view s) {
    U32(static_cast<uint32_t>(s.size()));
    for (char c : s) Byte(static_cast<uint8_t>(c));
    return *this;
  }
};

// An input buffer of `depth` groups, cycling through the four delimiters, around `x`.
std::vector<uint8_t> NestedInput(uint32_t depth) {
  Bytes in;
  for (uint32_t i = 0; i < depth; ++i) in.Tag(Tag::Open).Byte(static_cast<uint8_t>(i % 4));
  in.Tag(Tag::Ident).Text("x");
  for (uint32_t i = 0; i < depth; ++i) in.Tag(Tag::Close);
  return in.b;
}

TEST(WireTest, DeepGroupsCrossBothWays) {
  base::Arena arena;
  base::ArenaScope scope(arena);
  constexpr uint32_t kDepth = 200000;
  std::vector<uint8_t> input = NestedInput(kDepth);
  error::Result<TokenStream> decoded = Decode(input.data(), input.size());
  ASSERT_TRUE(decoded.ok());
  const TokenStream& ts = decoded.value();
  ASSERT_EQ(ts.size(), 2 * kDepth + 1);
  EXPECT_EQ(ts[0].partner, 2 * kDepth);
  EXPECT_EQ(ts[kDepth - 1].partner, 2u);
  EXPECT_EQ(ts[kDepth].text, "x");
  EXPECT_EQ(ts[kDepth].span, 3 * kDepth + 1);
  EXPECT_EQ(ts.back().span, 3u);  // the outermost group's closing delimiter
  EXPECT_EQ(ts.back().flag, 0);
  EXPECT_EQ(ts[kDepth + 1].flag, (kDepth - 1) % 4);

  EXPECT_EQ(testing::ToStd(EncodeInput(ts)), input);
  base::Vector<uint8_t> output = Encode(ts);
  EXPECT_TRUE(fuzz::IsAcceptedOutput(output.data(), output.size(), fuzz::TablesOf(ts)));
}

// An identifier that resolves names at another token crosses as a `ResolvedAt` record
// before its own; the input format has no such record.
TEST(WireTest, ResolutionPrecedesItsIdentifier) {
  base::Arena arena;
  base::ArenaScope scope(arena);
  TokenStream ts;
  ts.resize(2);
  ts[0].text = "a";
  ts[0].span = 1;
  ts[0].resolved_at = 2;
  ts[1].text = "b";
  ts[1].span = 2;
  EXPECT_EQ(testing::ToStd(Encode(ts)), Bytes()
                                            .Tag(Tag::ResolvedAt).U32(2)
                                            .Tag(Tag::Ident).Text("a").U32(1)
                                            .Tag(Tag::Ident).Text("b").U32(2).b);
  EXPECT_EQ(testing::ToStd(EncodeInput(ts)),
            Bytes().Tag(Tag::Ident).Text("a").Tag(Tag::Ident).Text("b").b);
}

// Texts far longer than an average token's, first, between and last, each in both
// formats: the encoder makes room for every one of them.
TEST(WireTest, LongTextsAnywhereEncodeWhole) {
  base::Arena arena;
  base::ArenaScope scope(arena);
  const std::string long_ident(5000, 'a');
  const std::string long_literal = "\"" + std::string(70000, 'z') + "\"";
  for (size_t at : {0u, 1u, 3u}) {
    SCOPED_TRACE(at);
    TokenStream ts;
    ts.resize(4);
    for (uint32_t i = 0; i < 4; ++i) {
      ts[i].text = "b";
      ts[i].span = i + 1;
    }
    ts[at].text = long_ident;
    ts[(at + 1) % 4].kind = Kind::Literal;
    ts[(at + 1) % 4].text = long_literal;
    Bytes out, in;
    for (uint32_t i = 0; i < 4; ++i) {
      Tag tag = ts[i].kind == Kind::Literal ? Tag::Literal : Tag::Ident;
      out.Tag(tag).Text(ts[i].text).U32(i + 1);
      in.Tag(tag).Text(ts[i].text);
    }
    EXPECT_EQ(testing::ToStd(Encode(ts)), out.b);
    EXPECT_EQ(testing::ToStd(EncodeInput(ts)), in.b);
  }
}

TEST(WireTest, MalformedInputBuffersAreErrors) {
  const std::vector<std::vector<uint8_t>> cases = {
      Bytes().Tag(Tag::Ident).U32(5).Byte('a').b,               // text cut short
      Bytes().Tag(Tag::Ident).Byte(1).b,                        // length cut short
      Bytes().Tag(Tag::Ident).Text("").b,                       // no identifier is empty
      Bytes().Tag(Tag::Ident).Text("1a").b,                     // nor starts with a digit
      Bytes().Tag(Tag::RawIdent).Text("a-b").b,                 // nor holds punctuation
      Bytes().Tag(Tag::Literal).Text("").b,                     // nor is a literal empty
      Bytes().Tag(Tag::PunctAlone).b,                           // no character
      Bytes().Tag(Tag::PunctJoint).Byte('a').b,                 // not punctuation
      Bytes().Tag(Tag::PunctJoint).Byte(0).b,                   // nor is NUL
      Bytes().Tag(Tag::Open).Byte(4).Tag(Tag::Close).b,         // no such delimiter
      Bytes().Tag(Tag::Open).Byte(0).b,                         // never closed
      Bytes().Tag(Tag::Open).Byte(0).Tag(Tag::Close).Tag(Tag::Close).b,  // closed twice
      Bytes().Tag(Tag::CopyLiteral).U32(1).b,                   // output-only record
      Bytes().Tag(Tag::ResolvedAt).U32(1).Tag(Tag::Ident).Text("a").b,  // and another
      Bytes().Byte(0).b,                                        // no such tag
  };
  base::Arena arena;
  base::ArenaScope scope(arena);
  for (size_t i = 0; i < cases.size(); ++i) {
    error::Result<TokenStream> r = Decode(cases[i].data(), cases[i].size());
    ASSERT_FALSE(r.ok()) << i;
    ASSERT_EQ(r.error().messages().size(), 1u) << i;
    const error::Message& m = r.error().messages()[0];
    EXPECT_EQ(m.text, "internal error in #[derive(Error)]") << i;
    EXPECT_EQ(m.first, token::kCallSite) << i;
  }
}

struct OutputCase {
  std::vector<uint8_t> buffer;
  bool accepted;
};

// Output records against tables of three spans (ids 0 to 2) and one input literal.
TEST(WireTest, BridgeRulesMirrorTheDecoder) {
  const std::vector<OutputCase> cases = {
      {Bytes().Tag(Tag::Ident).Text("größe").U32(2).b, true},
      {Bytes().Tag(Tag::Ident).Text("_").U32(0).b, true},
      {Bytes().Tag(Tag::RawIdent).Text("match").U32(0).b, true},
      {Bytes().Tag(Tag::RawIdent).Text("self").U32(0).b, false},
      {Bytes().Tag(Tag::Ident).Text("a\u00b7").U32(0).b, true},   // XID_Continue
      {Bytes().Tag(Tag::Ident).Text("\u00b7a").U32(0).b, false},  // not XID_Start
      {Bytes().Tag(Tag::Ident).Text("a\xff").U32(0).b, false},    // not UTF-8
      {Bytes().Tag(Tag::Ident).Text("x").U32(3).b, false},        // no such span
      {Bytes().Tag(Tag::PunctJoint).Byte('\'').U32(1).Tag(Tag::Ident).Text("a").U32(1).b, true},
      {Bytes().Tag(Tag::PunctAlone).Byte('(').U32(0).b, false},
      {Bytes().Tag(Tag::Literal).Text("\"a {b}\"").U32(0).b, true},
      {Bytes().Tag(Tag::Literal).Text("r#\"q\"\"#").U32(0).b, true},
      {Bytes().Tag(Tag::Literal).Text("-1.5").U32(0).b, true},
      {Bytes().Tag(Tag::Literal).Text("-'a'").U32(0).b, false},
      {Bytes().Tag(Tag::Literal).Text("\"a\" ").U32(0).b, false},
      {Bytes().Tag(Tag::Literal).Text("1 2").U32(0).b, false},
      {Bytes().Tag(Tag::Literal).Text("\"\\q\"").U32(0).b, false},  // unknown escape
      {Bytes().Tag(Tag::CopyLiteral).U32(1).U32(2).b, true},
      {Bytes().Tag(Tag::CopyLiteral).U32(2).U32(0).b, false},
      {Bytes().Tag(Tag::CopyLiteral).U32(0).U32(0).b, false},
      {Bytes().Tag(Tag::Open).Byte(3).U32(1).Tag(Tag::Close).b, true},
      {Bytes().Tag(Tag::Open).Byte(3).U32(1).b, false},
      {Bytes().Tag(Tag::Close).b, false},
      {Bytes().Tag(Tag::Ident).Text("x").b, false},  // no span id
      {Bytes().Tag(Tag::ResolvedAt).U32(2).Tag(Tag::Ident).Text("x").U32(1).b, true},
      {Bytes().Tag(Tag::ResolvedAt).U32(1).Tag(Tag::RawIdent).Text("x").U32(0).b, true},
      {Bytes().Tag(Tag::ResolvedAt).U32(3).Tag(Tag::Ident).Text("x").U32(1).b, false},
      {Bytes().Tag(Tag::ResolvedAt).U32(1).Tag(Tag::PunctAlone).Byte('.').U32(1).b, false},
      {Bytes().Tag(Tag::ResolvedAt).U32(1).b, false},  // resolves nothing
      {Bytes().Tag(Tag::ResolvedAt).Byte(1).b, false},  // span id cut short
  };
  base::Arena arena;
  base::ArenaScope scope(arena);
  fuzz::InputTables tables{3, 1};
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::vector<uint8_t>& b = cases[i].buffer;
    EXPECT_EQ(fuzz::IsAcceptedOutput(b.data(), b.size(), tables), cases[i].accepted) << i;
  }
}

}  // namespace
}  // namespace torvane::wire
