// The bridge buffer: groups nested far deeper than rustc compiles survive both
// directions, an answer's groups cross as runs innermost and rightmost first and its
// repeated identifiers by number, malformed input buffers are errors, and the fuzz
// targets' copy of the bridge's decoding rules accepts exactly what the bridge does and
// rebuilds every golden answer.
#include <gtest/gtest.h>

#include <cstdint>      // uint8_t, uint32_t
#include <fstream>      // std::ifstream
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "base/arena.h"
#include "derive/expand.h"
#include "fuzz/bridge_rules.h"
#include "harness.h"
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
  auto back = fuzz::DecodeOutput(output.data(), output.size(), fuzz::TablesOf(ts));
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(fuzz::SameAnswer(ts, *back));
}

// Decodes an input buffer made record by record; the tokens' text points into it.
TokenStream DecodeInput(const Bytes& in) {
  error::Result<TokenStream> decoded = Decode(in.b.data(), in.b.size());
  EXPECT_TRUE(decoded.ok());
  return decoded.ok() ? decoded.value() : TokenStream();
}

// `x (a [b]) {c}`: span ids count up in record order, three per group.
TEST(WireTest, GroupsCrossAsRunsInnermostAndRightmostFirst) {
  base::Arena arena;
  base::ArenaScope scope(arena);
  // clang-format off
  Bytes in = Bytes()
                 .Tag(Tag::Ident).Text("x")
                 .Tag(Tag::Open).Byte(0)
                 .Tag(Tag::Ident).Text("a")
                 .Tag(Tag::Open).Byte(2)
                 .Tag(Tag::Ident).Text("b")
                 .Tag(Tag::Close)
                 .Tag(Tag::Close)
                 .Tag(Tag::Open).Byte(1)
                 .Tag(Tag::Ident).Text("c")
                 .Tag(Tag::Close);
  TokenStream ts = DecodeInput(in);
  EXPECT_EQ(testing::ToStd(Encode(ts)), Bytes()
                                            .Tag(Tag::Group).Byte(1).U32(10).U32(1)
                                            .Tag(Tag::Ident).Text("c").U32(13)
                                            .Tag(Tag::Group).Byte(2).U32(6).U32(1)
                                            .Tag(Tag::Ident).Text("b").U32(9)
                                            .Tag(Tag::Group).Byte(0).U32(2).U32(2)
                                            .Tag(Tag::Ident).Text("a").U32(5)
                                            .Tag(Tag::Nested)
                                            .Tag(Tag::Stream).U32(3)
                                            .Tag(Tag::Ident).Text("x").U32(1)
                                            .Tag(Tag::Nested)
                                            .Tag(Tag::Nested).b);
  // clang-format on
}

// A repeated identifier crosses as the number of its first record; raw and plain
// identifiers of one text are two, and a resolution record may precede a number.
TEST(WireTest, RepeatedIdentifiersCrossByNumber) {
  base::Arena arena;
  base::ArenaScope scope(arena);
  // clang-format off
  Bytes in = Bytes()
                 .Tag(Tag::Ident).Text("a")
                 .Tag(Tag::RawIdent).Text("a")
                 .Tag(Tag::Ident).Text("a")
                 .Tag(Tag::RawIdent).Text("a")
                 .Tag(Tag::Ident).Text("b")
                 .Tag(Tag::Ident).Text("a");
  TokenStream ts = DecodeInput(in);
  ts[5].set_resolved_at(2);
  std::vector<uint8_t> out = testing::ToStd(Encode(ts));
  EXPECT_EQ(out, Bytes()
                     .Tag(Tag::Stream).U32(6)
                     .Tag(Tag::Ident).Text("a").U32(1)
                     .Tag(Tag::RawIdent).Text("a").U32(2)
                     .Tag(Tag::SameIdent).U32(0).U32(3)
                     .Tag(Tag::SameIdent).U32(1).U32(4)
                     .Tag(Tag::Ident).Text("b").U32(5)
                     .Tag(Tag::ResolvedAt).U32(2)
                     .Tag(Tag::SameIdent).U32(0).U32(6).b);
  // clang-format on
  auto back = fuzz::DecodeOutput(out.data(), out.size(), fuzz::TablesOf(ts));
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(fuzz::SameAnswer(ts, *back));
}

// Far more identifiers than slots are tried for, all of one length and first, middle
// and last byte, each twice: those left unnumbered cross as text again, the others by
// number, and the answer is the same.
TEST(WireTest, IdentifiersOfOneHashCrossWhole) {
  base::Arena arena;
  base::ArenaScope scope(arena);
  std::vector<std::string> names;
  for (char a = 'a'; a <= 'j'; ++a) {
    for (char b = 'a'; b <= 'j'; ++b) names.push_back(std::string("x") + a + "m" + b + "z");
  }
  Bytes in;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& name : names) in.Tag(Tag::Ident).Text(name);
  }
  TokenStream ts = DecodeInput(in);
  base::Vector<uint8_t> out = Encode(ts);
  auto back = fuzz::DecodeOutput(out.data(), out.size(), fuzz::TablesOf(ts));
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(fuzz::SameAnswer(ts, *back));
}

// What the bridge rebuilds from the answer to every golden case is that answer.
TEST(WireTest, EveryGoldenAnswerCrossesWhole) {
  const std::vector<const char*> sources = {
#define TORVANE_CASE(name, source) source,
#include "expand_cases.inc"
#include "fallback_cases.inc"
#undef TORVANE_CASE
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    testing::Item item(source);
    ASSERT_FALSE(item.lexed.error);
    TokenStream answer = derive::DeriveError(item.tokens);
    base::Vector<uint8_t> out = Encode(answer);
    auto back = fuzz::DecodeOutput(out.data(), out.size(), fuzz::TablesOf(item.tokens));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(fuzz::SameAnswer(answer, *back));
  }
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
  ts[0].set_resolved_at(2);
  ts[1].text = "b";
  ts[1].span = 2;
  // clang-format off
  EXPECT_EQ(testing::ToStd(Encode(ts)), Bytes()
                                            .Tag(Tag::Stream).U32(2)
                                            .Tag(Tag::ResolvedAt).U32(2)
                                            .Tag(Tag::Ident).Text("a").U32(1)
                                            .Tag(Tag::Ident).Text("b").U32(2).b);
  // clang-format on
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
  const char* const kShort[] = {"b", "c", "d", "e"};
  for (size_t at : {0u, 1u, 3u}) {
    SCOPED_TRACE(at);
    TokenStream ts;
    ts.resize(4);
    for (uint32_t i = 0; i < 4; ++i) {
      ts[i].text = kShort[i];
      ts[i].span = i + 1;
    }
    ts[at].text = long_ident;
    ts[(at + 1) % 4].kind = Kind::Literal;
    ts[(at + 1) % 4].text = long_literal;
    Bytes out, in;
    out.Tag(Tag::Stream).U32(4);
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
      Bytes().Tag(Tag::Ident).U32(5).Byte('a').b,                        // text cut short
      Bytes().Tag(Tag::Ident).Byte(1).b,                                 // length cut short
      Bytes().Tag(Tag::Ident).Text("").b,                                // no identifier is empty
      Bytes().Tag(Tag::Ident).Text("1a").b,                              // nor starts with a digit
      Bytes().Tag(Tag::RawIdent).Text("a-b").b,                          // nor holds punctuation
      Bytes().Tag(Tag::Literal).Text("").b,                              // nor is a literal empty
      Bytes().Tag(Tag::PunctAlone).b,                                    // no character
      Bytes().Tag(Tag::PunctJoint).Byte('a').b,                          // not punctuation
      Bytes().Tag(Tag::PunctJoint).Byte(0).b,                            // nor is NUL
      Bytes().Tag(Tag::Open).Byte(4).Tag(Tag::Close).b,                  // no such delimiter
      Bytes().Tag(Tag::Open).Byte(0).b,                                  // never closed
      Bytes().Tag(Tag::Open).Byte(0).Tag(Tag::Close).Tag(Tag::Close).b,  // closed twice
      Bytes().Tag(Tag::CopyLiteral).U32(1).b,                            // output-only records
      Bytes().Tag(Tag::ResolvedAt).U32(1).Tag(Tag::Ident).Text("a").b,
      Bytes().Tag(Tag::Ident).Text("a").Tag(Tag::SameIdent).U32(0).b,
      Bytes().Tag(Tag::Group).Byte(0).U32(1).U32(0).Tag(Tag::Stream).U32(1).Tag(Tag::Nested).b,
      Bytes().Byte(0).b,  // no such tag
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

// A case of the bridge rule table: its line, the verdict and the buffer.
struct OutputCase {
  int line;
  bool accepted;
  std::vector<uint8_t> buffer;
};

// The tag named `name` in wire_tags.def.
std::optional<Tag> TagNamed(std::string_view name) {
#define TORVANE_WIRE_TAG(n, value) \
  if (name == #n) return Tag::n;
#include "torvane/wire_tags.def"
#undef TORVANE_WIRE_TAG
  return std::nullopt;
}

// The words of one line of the table (as its header describes them) into `out`: false,
// with `why` set, for a word it cannot read.
bool ReadWords(std::string_view line, Bytes& out, std::string& why) {
  size_t at = 0;
  while (at < line.size()) {
    char c = line[at];
    if (c == ' ') {
      ++at;
    } else if (c == '#') {
      return true;
    } else if (c == '"') {
      std::string text;
      for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
          text += line[at];
        } else if (at + 1 < line.size() && (line[at + 1] == '"' || line[at + 1] == '\\')) {
          text += line[++at];
        } else if (at + 3 < line.size() && line[at + 1] == 'x') {
          text += static_cast<char>(std::stoi(std::string(line.substr(at + 2, 2)), nullptr, 16));
          at += 3;
        } else {
          why = "unknown escape";
          return false;
        }
      }
      if (at == line.size()) {
        why = "unterminated text";
        return false;
      }
      ++at;
      out.Text(text);
    } else {
      size_t end = line.find(' ', at);
      std::string_view word = line.substr(at, end == std::string_view::npos ? end : end - at);
      at += word.size();
      if (word.substr(0, 5) == "byte:") {
        out.Byte(static_cast<uint8_t>(std::stoul(std::string(word.substr(5)))));
      } else if (c >= '0' && c <= '9') {
        out.U32(static_cast<uint32_t>(std::stoul(std::string(word))));
      } else if (std::optional<Tag> tag = TagNamed(word)) {
        out.Tag(*tag);
      } else {
        why = "no tag " + std::string(word);
        return false;
      }
    }
  }
  return true;
}

// The cases of tests/bridge_rules.cases; a buffer that rustc rejects is a rejected one.
std::vector<OutputCase> BridgeRuleCases() {
  std::ifstream in(std::string(TORVANE_SOURCE_DIR) + "/tests/bridge_rules.cases");
  EXPECT_TRUE(in) << "cannot read tests/bridge_rules.cases";
  std::vector<OutputCase> cases;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string_view rest = line;
    bool accepted = false;
    for (std::string_view verdict : {"accept", "reject", "rustc-rejects"}) {
      if (rest.substr(0, verdict.size()) == verdict &&
          (rest.size() == verdict.size() || rest[verdict.size()] == ' ')) {
        accepted = verdict == "accept";
        rest.remove_prefix(verdict.size());
        Bytes buffer;
        std::string why;
        EXPECT_TRUE(ReadWords(rest, buffer, why)) << "bridge_rules.cases:" << number << ": " << why;
        cases.push_back({number, accepted, buffer.b});
        break;
      }
    }
  }
  return cases;
}

// The fuzz targets' copy of the bridge's rules gives each buffer of the table the
// table's verdict, as the bridge itself must (tests/tests/bridge_rules.rs).
TEST(WireTest, BridgeRulesMirrorTheDecoder) {
  std::vector<OutputCase> cases = BridgeRuleCases();
  EXPECT_GT(cases.size(), 40u);
  base::Arena arena;
  base::ArenaScope scope(arena);
  fuzz::InputTables tables{3, 1};
  for (const OutputCase& c : cases) {
    EXPECT_EQ(fuzz::IsAcceptedOutput(c.buffer.data(), c.buffer.size(), tables), c.accepted)
        << "bridge_rules.cases:" << c.line;
  }
}

}  // namespace
}  // namespace torvane::wire
