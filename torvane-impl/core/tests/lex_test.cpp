// The lexer: token streams as rustc's proc_macro sees them, literal classification,
// source spans and errors, each as a table.
#include "lex/lex.h"

#include <gtest/gtest.h>

#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "base/arena.h"
#include "lex/messages.h"
#include "std_interop.h"
#include "token/print.h"
#include "token/token.h"
#include "wire/wire.h"

namespace torvane::lex {
namespace {

using token::Kind;
using token::LitKind;
using token::TokenStream;

// Lexes tables of source text and compares the result with expected strings, so a row reads as
// source beside outcome. Streams are written out by `Describe`, while errors and spans go through
// `FormatRange`, which gives ranges as line:column with an exclusive end. The table in
// `ErrorCases` serves two tests: one checks each row's message and range, the other checks that
// each message in `msg::kAll` has a row. Further tests send a stream through the wire encoding and
// back, and probe the nesting limit and a large input. The fixture keeps an arena, and a scope
// over it, alive for the whole test body.
class LexTest : public ::testing::Test {
 protected:
  base::Arena arena_;
  // Declared after `arena_` because members are built in declaration order and destroyed in
  // reverse: the scope starts once the arena exists and ends before the arena goes.
  base::ArenaScope scope_{arena_};
};

// Turns the kind into a word so that a failed comparison prints `Int` against `Float`. The switch
// has no default, which lets a compiler warn when an enumerator is added without a name here; the
// final return covers values outside the enumeration.
const char* LitName(LitKind k) {
  switch (k) {
    case LitKind::Str: return "Str";
    case LitKind::ByteStr: return "ByteStr";
    case LitKind::CStr: return "CStr";
    case LitKind::Char: return "Char";
    case LitKind::Byte: return "Byte";
    case LitKind::Int: return "Int";
    case LitKind::Float: return "Float";
  }
  return "?";
}

// A `None` group is written with `<` and `>`, the same characters that a punct of that text gives,
// so a description alone does not tell the two apart.
char DelimChar(token::Delim d, bool open) {
  switch (d) {
    case token::Delim::Paren: return open ? '(' : ')';
    case token::Delim::Bracket: return open ? '[' : ']';
    case token::Delim::Brace: return open ? '{' : '}';
    case token::Delim::None: return open ? '<' : '>';
  }
  return '?';
}

// One word per token: `a` an identifier, `r#a` a raw one, `+` a lone punct and `+~` a
// joint one, `Int:1` a literal with its kind, `(` `)` `[` `]` `{` `}` groups.
std::string Describe(const TokenStream& ts) {
  std::string out;
  for (const token::Token& t : ts) {
    // The separator goes in front of each token but the first. The result has no trailing space,
    // and an empty stream gives an empty string, as the last row of `Streams` expects.
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      // The prefix comes from the raw flag, as the token's text holds the bare name: `r#type` is
      // stored as `type` and described as `r#type`. Converting the text to `std::string` is what
      // makes `+` a concatenation here.
      case Kind::Ident: out += (t.IsRaw() ? "r#" : "") + std::string(t.text); break;
      case Kind::Punct: out += std::string(t.text) + (t.IsJoint() ? "~" : ""); break;
      case Kind::Literal:
        out += std::string(LitName(t.lit_kind())) + ":" + std::string(t.text);
        break;
      case Kind::Open: out += DelimChar(t.delim(), true); break;
      case Kind::Close: out += DelimChar(t.delim(), false); break;
    }
  }
  return out;
}

// No error gives the empty string, so comparing the result with "" both checks for success and
// prints the message and range when lexing failed. The result owns its characters, so it can be
// taken from a temporary `Lexed`.
std::string ErrorText(const Lexed& l) {
  if (!l.error) return "";
  const error::Message& m = l.error->messages().front();
  return std::string(m.text) + " @ " + FormatRange(l, m.first, m.last);
}

struct StreamCase {
  std::string_view source;
  std::string_view tokens;  // as `Describe` writes them
};

TEST_F(LexTest, Streams) {
  // The rows on numbers turn on what follows the dot. `1.` is a float, but in `1..2`, `1.foo` and
  // `1.e5` the dot is followed by another dot or by an identifier start, so the literal ends at
  // `1`. In `x.0.1` the part after the first dot lexes as the single float `0.1`, which a parser
  // of field accesses has to split itself.
  const StreamCase kCases[] = {
      {"a::b", "a :~ : b"},
      {"a :: b", "a :~ : b"},
      {"a : : b", "a : : b"},
      {"x+=1", "x +~ = Int:1"},
      {"a+-b", "a +~ - b"},
      {"a+// c\n-b", "a + - b"},
      {"a+/* c */-b", "a + - b"},
      {"a/b", "a / b"},
      {"a+/b", "a +~ / b"},
      {"#![x]", "#~ ! [ x ]"},
      {"$x", "$ x"},
      {"=>..=", "=~ >~ .~ .~ ="},
      {"&'a T", "& '~ a T"},
      {"<'a,'b>", "< '~ a , '~ b >"},
      {"'static", "'~ static"},
      {"'r#fn", "'~ r#fn"},
      {"'a'", "Char:'a'"},
      {"'\\''", "Char:'\\''"},
      {"'a'b", "Char:'a'b"},
      {"r#type r#Error", "r#type r#Error"},
      {"é_x ñ", "é_x ñ"},
      {"a\u2028b", "a b"},
      {"1..2", "Int:1 .~ . Int:2"},
      {"1.foo", "Int:1 . foo"},
      {"1._x", "Int:1 . _x"},
      {"0.1.2", "Float:0.1 . Int:2"},
      {"x.0.1", "x . Float:0.1"},
      {"1.", "Float:1."},
      {"(1.)", "( Float:1. )"},
      {"1.e5", "Int:1 . e5"},
      {".5", ". Int:5"},
      {"1 .5", "Int:1 . Int:5"},
      {"f(a,b)[0]{}", "f ( a , b ) [ Int:0 ] { }"},
      {"a /* x /* y */ z */ b", "a b"},
      {"/**/ /***/ //// x\n////\na", "a"},
      {"/// doc\nstruct S;", "# [ doc = Str:\" doc\" ] struct S ;"},
      {"//! inner", "# ! [ doc = Str:\" inner\" ]"},
      {"/** a\n * b */", "# [ doc = Str:\" a\\n * b \" ]"},
      {"/*! x */", "# ! [ doc = Str:\" x \" ]"},
      {"/*!*/", "# ! [ doc = Str:\"\" ]"},
      {"///\r\n", "# [ doc = Str:\"\" ]"},
      {"/// \"q\" \\ 'x'\t\x01\x7f", R"(# [ doc = Str:" \"q\" \\ \'x\'\t\u{1}\u{7f}" ])"},
      // Combining marks and invisible characters are escaped, other letters kept.
      {"/// e\u0301 \u00a0 \u200b \U0001F980 \u00e9",
       "# [ doc = Str:\" e\\u{301} \\u{a0} \\u{200b} \U0001F980 \u00e9\" ]"},
      {"/// a\r\n/** b\r\n */", "# [ doc = Str:\" a\" ] # [ doc = Str:\" b\\n \" ]"},
      {"\"a\r\nb\"", "Str:\"a\nb\""},
      {"\xEF\xBB\xBFstruct", "struct"},
      {"\"a\"suffix 1u8", "Str:\"a\"suffix Int:1u8"},
      {"br##\"x\"#\"##", "ByteStr:br##\"x\"#\"##"},
      {"r#\"a\"## b", "Str:r#\"a\"# # b"},
      {"#[error(\"{0}\")]", "# [ error ( Str:\"{0}\" ) ]"},
      {"c\"x\" cr\"y\"", "CStr:c\"x\" CStr:cr\"y\""},
      {"b'a' b\"a\"", "Byte:b'a' ByteStr:b\"a\""},
      {"", ""},
  };
  for (const StreamCase& c : kCases) {
    Lexed l = Lex(c.source);
    // A non-fatal check, so a row that fails to lex still shows the tokens it produced and the
    // later rows still run.
    EXPECT_EQ(ErrorText(l), "") << c.source;
    EXPECT_EQ(Describe(l.tokens), c.tokens) << c.source;
  }
}

struct PrintCase {
  std::string_view source;
  std::string_view printed;
};

// Canonical text is independent of the source's layout.
TEST_F(LexTest, Printed) {
  // The expected text puts one space between tokens, none after a joint punct and none just inside
  // parentheses or brackets, while a brace group with contents is padded. In `r#match::<T>` both
  // colons are joint, so `::<` stays together and the space comes after it.
  const PrintCase kCases[] = {
      {"pub struct S<'a, T: ?Sized + 'a> where T: Clone { x: &'a T }",
       "pub struct S < 'a , T : ? Sized + 'a > where T : Clone { x : & 'a T }"},
      {"#[error(\"{x}\", x = self.0)]\nstruct E(#[source] io::Error);",
       "# [error (\"{x}\" , x = self . 0)] struct E (# [source] io :: Error) ;"},
      {"fn f()->Result<(),()>{}", "fn f () -> Result < () , () > {}"},
      {"r#match::<T>", "r#match ::< T >"},
  };
  for (const PrintCase& c : kCases) {
    Lexed l = Lex(c.source);
    ASSERT_EQ(ErrorText(l), "") << c.source;
    EXPECT_EQ(token::Print(l.tokens), c.printed) << c.source;
  }
}

struct LiteralCase {
  std::string_view text;
  LitKind kind;
};

// Each source is one literal token, kept byte for byte, whose kind agrees with
// `token::ClassifyLiteral`.
TEST_F(LexTest, Literals) {
  // 255 is the largest number of `#` symbols a raw string may have; `ErrorCases` holds the row
  // with 256, which is rejected.
  std::string hashes(255, '#');
  // The body holds a quote followed by a single `#`, which must not end the string, since the end
  // needs a quote with all 255. The table below stores views, so this string is a named local that
  // outlives it.
  std::string raw255 = "r" + hashes + "\"x\"#\"" + hashes;
  // Letters that look like suffixes depend on the base: in `0x1f32` they are hexadecimal digits
  // and the literal is an integer, while `1f32` is a float because of its suffix alone. An unknown
  // suffix, as in `0.5foo`, still lexes as part of the literal.
  const LiteralCase kCases[] = {
      {"0", LitKind::Int},
      {"1_000i64", LitKind::Int},
      {"0x1F", LitKind::Int},
      {"0x1f32", LitKind::Int},
      {"0xABCu8", LitKind::Int},
      {"0b1010_1010", LitKind::Int},
      {"0o777usize", LitKind::Int},
      {"0X1", LitKind::Int},
      {"00_1", LitKind::Int},
      {"1f32", LitKind::Float},
      {"1.0", LitKind::Float},
      {"1.", LitKind::Float},
      {"1e10", LitKind::Float},
      {"1E-5", LitKind::Float},
      {"1.5e+3f64", LitKind::Float},
      {"2.0_f32", LitKind::Float},
      {"1_e5", LitKind::Float},
      {"1e_5", LitKind::Float},
      {"0.5foo", LitKind::Float},
      {"0e0", LitKind::Float},
      {"\"s\"", LitKind::Str},
      {"\"\"", LitKind::Str},
      {"r\"s\"", LitKind::Str},
      {"r#\"a\"b\"#", LitKind::Str},
      {raw255, LitKind::Str},
      {"\"\\n\\r\\t\\\\\\0\\'\\\"\"", LitKind::Str},
      {"\"\\x7f\\u{10FFFF}\\u{1_F6_00}\"", LitKind::Str},
      {"\"a\\\n   b\"", LitKind::Str},
      {"\"tab\there\nnl\"", LitKind::Str},
      {"\"\\u{0}\"", LitKind::Str},
      {"b\"\\xff\\0\"", LitKind::ByteStr},
      {"br\"x\"", LitKind::ByteStr},
      {"br#\"\"\"#", LitKind::ByteStr},
      {"c\"\\xff\\u{1F600}\u00e9\"", LitKind::CStr},
      {"cr#\"x\"#", LitKind::CStr},
      {"'a'", LitKind::Char},
      {"'\\''", LitKind::Char},
      {"'\"'", LitKind::Char},
      {"'\\u{1F600}'", LitKind::Char},
      {"'\U0001F980'", LitKind::Char},
      {"'\u00e9'", LitKind::Char},
      {"'\\x41'", LitKind::Char},
      {"'/'", LitKind::Char},
      {"b'a'", LitKind::Byte},
      {"b'\\xff'", LitKind::Byte},
      {"b'\\''", LitKind::Byte},
  };
  for (const LiteralCase& c : kCases) {
    Lexed l = Lex(c.text);
    ASSERT_EQ(ErrorText(l), "") << c.text;
    // Checked fatally before `tokens[0]` is read. It also catches a literal that was split, such
    // as a suffix that became an identifier of its own.
    ASSERT_EQ(l.tokens.size(), 1u) << c.text << ": " << Describe(l.tokens);
    EXPECT_EQ(l.tokens[0].kind, Kind::Literal) << c.text;
    EXPECT_EQ(l.tokens[0].text, c.text);
    // One side is made a `std::string` so that the characters are compared; two `const char*`
    // values would be compared by address.
    EXPECT_EQ(LitName(l.tokens[0].lit_kind()), std::string(LitName(c.kind))) << c.text;
    EXPECT_EQ(LitName(token::ClassifyLiteral(c.text)), std::string(LitName(c.kind))) << c.text;
    // Each row has a single literal and expects 1, so a numbering that started at 0 would fail
    // here.
    EXPECT_EQ(l.tokens[0].origin(), 1u) << c.text;
  }
}

struct SpanCase {
  std::string_view source;
  uint32_t token;
  std::string_view range;  // of the token's span, or of an Open's three spans
};

TEST_F(LexTest, Spans) {
  // Columns count characters from 1: in the row with the emoji the opening quote is column 1, the
  // emoji 2, the closing quote 3 and the space 4, so `x` is 1:5-1:6. A byte order mark takes no
  // column and a tab takes one. The tokens made from a doc comment carry the comment's range, so
  // tokens 0, 1 and 5 of `  /// d` all give 1:3-1:8.
  const SpanCase kCases[] = {
      {"ab cd", 1, "1:4-1:6"},
      {"é x", 1, "1:3-1:4"},
      {"\"\U0001F980\" x", 1, "1:5-1:6"},  // characters, not bytes or UTF-16 units
      {"\tx", 0, "1:2-1:3"},
      {"a\n  b", 1, "2:3-2:4"},
      {"a\r\nb", 1, "2:1-2:2"},
      {"\xEF\xBB\xBFx", 0, "1:1-1:2"},
      {"\"a\nbc\" d", 0, "1:1-2:4"},
      {"x 'a", 1, "1:3-1:5"},  // both tokens of a lifetime span it whole
      {"x 'a", 2, "1:3-1:5"},
      {"a::b", 2, "1:3-1:4"},
      {"x (a\n b)", 1, "1:3-2:4 1:3-1:4 2:3-2:4"},
      {"[]", 0, "1:1-1:3 1:1-1:2 1:2-1:3"},
      {"  /// d\nx", 0, "1:3-1:8"},
      {"  /// d\nx", 1, "1:3-1:8 1:3-1:8 1:3-1:8"},
      {"  /// d\nx", 5, "1:3-1:8"},
      {"/** a\n*/ x", 0, "1:1-2:3"},
      {"/** a\n*/ x", 6, "2:4-2:5"},
      {"r#x", 0, "1:1-1:4"},
  };
  for (const SpanCase& c : kCases) {
    Lexed l = Lex(c.source);
    ASSERT_EQ(ErrorText(l), "") << c.source;
    ASSERT_LT(c.token, l.tokens.size()) << c.source;
    const token::Token& t = l.tokens[c.token];
    std::string got = FormatRange(l, t.span, t.span);
    // An `Open` has the range of the whole group in `span` and that of its delimiter in
    // `open_span()`; the closing delimiter's range is read from the `Close` token. For `[]` that
    // gives 1:1-1:3, then 1:1-1:2, then 1:2-1:3.
    if (t.kind == Kind::Open) {
      got += " " + FormatRange(l, t.open_span(), t.open_span());
      // `partner` is a distance, not an index: for `[]` it is 1, and 0 + 1 is the index of the
      // `Close`.
      const token::Token& close = l.tokens[c.token + t.partner];
      got += " " + FormatRange(l, close.span, close.span);
    }
    EXPECT_EQ(got, c.range) << c.source;
  }
}

// Span ids and literal numbers are what the bridge would assign: the stream survives
// the input buffer unchanged, field by field.
TEST_F(LexTest, NumberingMatchesTheBridge) {
  const std::string_view kSource =
      "/// Doc \"here\"\n#[derive(Error)]\nenum E<'a, T> where T: 'a {\n"
      "  #[error(\"{0:?} {x}\", x = 1.5)] A(#[from] r#T, [u8; 3]),\n"
      "  //! inner\n  B { s: &'a str } = b'x',\n}";
  Lexed l = Lex(kSource);
  ASSERT_EQ(ErrorText(l), "");
  auto buf = wire::EncodeInput(l.tokens);
  error::Result<TokenStream> back = wire::Decode(buf.data(), buf.size());
  ASSERT_TRUE(back.ok());
  // The loop indexes both streams by the size of the first, so unequal sizes have to stop the test
  // here.
  ASSERT_EQ(back.value().size(), l.tokens.size());
  for (size_t i = 0; i < l.tokens.size(); ++i) {
    const token::Token& a = l.tokens[i];
    const token::Token& b = back.value()[i];
    EXPECT_EQ(a.kind, b.kind) << i;
    EXPECT_EQ(a.text, b.text) << i;
    EXPECT_EQ(a.flag, b.flag) << i;
    EXPECT_EQ(a.span, b.span) << i;
    EXPECT_EQ(a.slot, b.slot) << i;
    EXPECT_EQ(a.partner, b.partner) << i;
  }
  // No span is left over: an Open takes three ids, a Close none, other tokens one.
  size_t ids = 1;
  for (const token::Token& t : l.tokens) {
    // The id of a `Close` is already among the three counted for its `Open`. For `a [b]` the sum
    // is 1 + 1 + 3 + 1 + 0 = 6.
    ids += t.kind == Kind::Open ? 3 : t.kind == Kind::Close ? 0 : 1;
  }
  EXPECT_EQ(l.spans.size(), ids);
}

struct ErrorCase {
  // Owned strings, since some rows are built at run time and some contain a NUL. Those pass an
  // explicit length, as in `std::string("a\0", 2)`; without it the text would stop at the NUL.
  std::string source;
  std::string error;  // message @ range
};

// "1:N-1:M" for `width` columns from column `col` on the first line.
std::string AtColumns(uint32_t col, uint32_t width) {
  return "1:" + std::to_string(col) + "-1:" + std::to_string(col + width);
}

const std::vector<ErrorCase>& ErrorCases() {
  // Built on the first call and kept, so both tests share one table. An end is exclusive: `r`, 256
  // `#` symbols and a quote fill 258 columns, hence 1:1-1:259. A range that ends with a line break
  // ends at column 1 of the next line, as in 1:2-2:1. The row with 1 << 20 parentheses must report
  // the first one past the limit, not the last.
  static const std::vector<ErrorCase> cases = {
      {"a \xff b", "source is not valid UTF-8 @ 1:3-1:4"},
      {"\xc0\x80", "source is not valid UTF-8 @ 1:1-1:2"},
      {"x\xed\xa0\x80", "source is not valid UTF-8 @ 1:2-1:3"},
      {"\xf4\x90\x80\x80", "source is not valid UTF-8 @ 1:1-1:2"},
      {"\xe2\x82", "source is not valid UTF-8 @ 1:1-1:2"},
      {"a \\ b", "unknown start of token: \\ @ 1:3-1:4"},
      {"a\x01", "unknown start of token: \\u{1} @ 1:2-1:3"},
      {std::string("a\0", 2), "unknown start of token: \\0 @ 1:2-1:3"},
      {"x \u00a0", "unknown start of token: \\u{a0} @ 1:3-1:4"},
      {"x \u20ac", "unknown start of token: \u20ac @ 1:3-1:4"},
      {"`", "unknown start of token: ` @ 1:1-1:2"},
      {"r#self", "`self` cannot be a raw identifier @ 1:1-1:7"},
      {"r#_", "`_` cannot be a raw identifier @ 1:1-1:4"},
      {"'r#crate", "`'crate` cannot be a raw lifetime @ 1:1-1:9"},
      {"foo\"x\"", "prefix `foo` is unknown @ 1:1-1:4"},
      {"k#x", "prefix `k` is unknown @ 1:1-1:2"},
      {"c'x'", "prefix `c` is unknown @ 1:1-1:2"},
      {"'a#", "prefix `'a` is unknown @ 1:1-1:3"},
      {"'1a", "lifetimes cannot start with a number @ 1:1-1:4"},
      {"x \"abc", "unterminated double quote string @ 1:3-1:4"},
      {"x \"abc\\\"", "unterminated double quote string @ 1:3-1:4"},
      {"b\"abc", "unterminated double quote byte string @ 1:1-1:3"},
      {"c\"abc", "unterminated C string @ 1:1-1:3"},
      {"br#\"abc\"", "unterminated raw string @ 1:1-1:5"},
      {"r##\"abc\"#", "unterminated raw string @ 1:1-1:5"},
      {"' ab", "unterminated character literal @ 1:1-1:2"},
      {"'\\a/'", "unterminated character literal @ 1:1-1:2"},
      {"b'ab", "unterminated byte constant @ 1:1-1:3"},
      {"a /* /* */", "unterminated block comment @ 1:3-1:5"},
      {"/** x", "unterminated block doc-comment @ 1:1-1:3"},
      {"r##x\"\"##",
       "found invalid character; only `#` is allowed in raw string delimitation @ 1:4-1:5"},
      {"a)", "unexpected closing delimiter: `)` @ 1:2-1:3"},
      {"(]", "mismatched closing delimiter: `]` @ 1:2-1:3"},
      {"{ ( }", "mismatched closing delimiter: `}` @ 1:5-1:6"},
      {"(\n[ x", "this file contains an unclosed delimiter @ 2:1-2:2"},
      {"/// a\rb", "bare CR not allowed in doc-comment @ 1:6-1:7"},
      {"/** a\rb */", "bare CR not allowed in block doc-comment @ 1:6-1:7"},
      {"0x", "no valid digits found for number @ 1:1-1:3"},
      {"0b_u8", "no valid digits found for number @ 1:1-1:6"},
      {"0b102", "invalid digit for a base 2 literal @ 1:5-1:6"},
      {"0o8", "invalid digit for a base 8 literal @ 1:3-1:4"},
      {"1e", "expected at least one digit in exponent @ 1:1-1:3"},
      {"2em", "expected at least one digit in exponent @ 1:1-1:3"},
      {"1.0e+_", "expected at least one digit in exponent @ 1:1-1:7"},
      {"0x1.5", "hexadecimal float literal is not supported @ 1:1-1:6"},
      {"0b1e3", "binary float literal is not supported @ 1:1-1:6"},
      {"0o7.", "octal float literal is not supported @ 1:1-1:5"},
      {"\"a\\qb\"", "unknown character escape: `q` @ 1:3-1:5"},
      {"'\\\n'", "unknown character escape: `\\n` @ 1:2-2:1"},
      {"b\"\\q\"", "unknown byte escape: `q` @ 1:3-1:5"},
      {"\"\\x4\"", "numeric character escape is too short @ 1:2-1:5"},
      {"\"\\x4g\"", "invalid character in numeric character escape: `g` @ 1:5-1:6"},
      {"\"\\x80\"", "out of range hex escape @ 1:2-1:6"},
      {"'\\xff'", "out of range hex escape @ 1:2-1:6"},
      {"\"\\u1234\"", "incorrect unicode escape sequence @ 1:2-1:4"},
      {"\"\\u{}\"", "empty unicode escape @ 1:2-1:6"},
      {"\"\\u{_1}\"", "invalid start of unicode escape: `_` @ 1:5-1:6"},
      {"\"\\u{12\"", "unterminated unicode escape @ 1:2-1:7"},
      {"\"\\u{1x}\"", "invalid character in unicode escape: `x` @ 1:6-1:7"},
      {"\"\\u{1234567}\"", "overlong unicode escape @ 1:2-1:13"},
      {"\"\\u{110000}\"", "invalid unicode character escape @ 1:2-1:12"},
      {"\"\\u{D800}\"", "invalid unicode character escape @ 1:2-1:10"},
      {"b\"\\u{41}\"", "unicode escape in byte string @ 1:3-1:9"},
      {"b'\\u{41}'", "unicode escape in byte string @ 1:3-1:9"},
      {"b\"\u00e9\"", "non-ASCII character in byte string literal @ 1:3-1:4"},
      {"b'\u00e9'", "non-ASCII character in byte literal @ 1:3-1:4"},
      {"br\"\u00e9\"", "non-ASCII character in raw byte string literal @ 1:4-1:5"},
      {"\"a\rb\"", "bare CR not allowed in string, use `\\r` instead @ 1:3-1:4"},
      {"r\"a\rb\"", "bare CR not allowed in raw string @ 1:4-1:5"},
      {"'\t'", "character constant must be escaped: `\\t` @ 1:2-1:3"},
      {"'\n'", "character constant must be escaped: `\\n` @ 1:2-2:1"},
      {"'''", "character constant must be escaped: `'` @ 1:2-1:3"},
      {"''", "empty character literal @ 1:1-1:3"},
      {"'ab'", "character literal may only contain one codepoint @ 1:2-1:4"},
      {"'\\n\\n'", "character literal may only contain one codepoint @ 1:2-1:6"},
      {"b'ab'", "byte literal may only contain one byte @ 1:3-1:5"},
      {"c\"a\\0\"", "null characters in C string literals are not supported @ 1:4-1:6"},
      {"c\"\\x00\"", "null characters in C string literals are not supported @ 1:3-1:7"},
      {"c\"\\u{0}\"", "null characters in C string literals are not supported @ 1:3-1:8"},
      {std::string("cr\"\0\"", 5),
       "null characters in C string literals are not supported @ 1:4-1:5"},
      {"r" + std::string(256, '#') + "\"x\"" + std::string(256, '#'),
       "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols @ 1:1-1:259"},
      // Nesting: one group too many, by brackets or by a doc comment's attribute.
      {std::string(kMaxDepth + 1, '['),
       "delimiters nested too deeply @ " + AtColumns(kMaxDepth + 1, 1)},
      {std::string(kMaxDepth, '{') + "/// x\n",
       "delimiters nested too deeply @ " + AtColumns(kMaxDepth + 1, 5)},
      {std::string(1 << 20, '('), "delimiters nested too deeply @ " + AtColumns(kMaxDepth + 1, 1)},
  };
  return cases;
}

TEST_F(LexTest, Errors) {
  for (const ErrorCase& c : ErrorCases()) {
    // The source is cut to 40 characters in the failure text because one row is over a million
    // characters long.
    EXPECT_EQ(ErrorText(Lex(c.source)), c.error) << c.source.substr(0, 40);
  }
}

// Every message is matched by some row above; `{}` stands for any detail.
TEST_F(LexTest, EveryMessageIsExpected) {
  for (std::string_view m : msg::kAll) {
    // For a message without `{}` this is `npos`, and `head` becomes the whole message.
    size_t hole = m.find("{}");
    std::string_view head = m.substr(0, hole);
    // The test for `npos` has to come first: `npos + 2` wraps round to 1 and would give the
    // message without its first character.
    std::string_view tail = hole == std::string_view::npos ? "" : m.substr(hole + 2);
    bool found = false;
    for (const ErrorCase& c : ErrorCases()) {
      std::string_view e = std::string_view(c.error).substr(0, c.error.find(" @ "));
      // The length is compared before the tail is cut off, which keeps the subtraction from
      // wrapping and the two parts from overlapping. With head `ab` and tail `bc`, the text `abc`
      // has 3 characters, fewer than 4, and is no match.
      if (hole == std::string_view::npos
              ? e == m
              : e.size() >= head.size() + tail.size() && e.substr(0, head.size()) == head &&
                    e.substr(e.size() - tail.size()) == tail) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << m;
  }
}

TEST_F(LexTest, DepthLimitIsInclusive) {
  // The doc comment adds a bracket group of its own, so `kMaxDepth - 1` parentheses around it
  // reach exactly `kMaxDepth`. The line break ends the comment; without it the closing parentheses
  // would be part of its text.
  std::string ok = std::string(kMaxDepth - 1, '(') + "/// x\n" + std::string(kMaxDepth - 1, ')');
  EXPECT_EQ(ErrorText(Lex(ok)), "");
}

// A large flat input lexes, and its partners and spans stay consistent.
TEST_F(LexTest, LargeInput) {
  std::string src;
  // Each line gives 16 tokens: 7 for the attribute and 9 for `A(u8, 'a', 1.5e3),`. Its last comma
  // is in column 35, which the range check below relies on.
  for (int i = 0; i < 20000; ++i) src += "#[error(\"x{0}\")] A(u8, 'a', 1.5e3),\n";
  Lexed l = Lex(src);
  ASSERT_EQ(ErrorText(l), "");
  EXPECT_EQ(l.tokens.size(), 20000u * 16);
  const token::Token& last = l.tokens.back();
  EXPECT_EQ(FormatRange(l, last.span, last.span), "20000:35-20000:36");
  for (uint32_t i = 0; i < l.tokens.size(); ++i) {
    if (l.tokens[i].kind == Kind::Open) {
      // Both ends of a group store the same distance, to be added at the `Open` and subtracted at
      // the `Close`.
      EXPECT_EQ(l.tokens[i + l.tokens[i].partner].partner, l.tokens[i].partner);
    }
  }
}

}  // namespace
}  // namespace torvane::lex
