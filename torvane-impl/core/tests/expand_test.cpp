// The derive through the real engine, from source text: generated tokens against golden
// files, compile errors with their exact spans, and the field-role and type queries.
//
// A golden file holds, for each case, the input and the generated items laid out as
// Rust source; a run of tokens that carries a span of the input rather than the call
// site reads `«tokens»@line:col-line:col`, the range in the input it points at, followed
// by `(resolved at the call site)` when the tokens resolve names there.
// Regenerate the golden files after a reviewed change with
//   TORVANE_BLESS=1 build/core/torvane_tests --gtest_filter='Golden*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/check.h"
#include "derive/ast.h"
#include "derive/fmt.h"
#include "derive/generics.h"
#include "derive/prop.h"
#include "derive/valid.h"
#include "entry.h"
#include "error/messages.h"
#include "harness.h"
#include "syntax/parse.h"
#include "wire/wire.h"

namespace torvane::testing {
namespace {

namespace msg = error::msg;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares `actual` with the golden file `name`, or rewrites it under TORVANE_BLESS.
void ExpectGolden(const std::string& name, const std::string& actual) {
  std::string path = std::string(TORVANE_SOURCE_DIR) + "/tests/golden/" + name;
  if (std::getenv("TORVANE_BLESS") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::string expected = ReadFile(path);
  EXPECT_EQ(expected, actual) << "golden file " << path
                              << " differs; rerun with TORVANE_BLESS=1 after review";
}

// A golden case: its name, the item as written, and what the derive makes of it, one
// generated item per paragraph.
std::string GoldenCase(const char* name, const char* source, const std::string& expansion) {
  return std::string("== ") + name + "\n-- input\n" + source + "\n-- output\n" + expansion + "\n";
}

// The first lines of every golden file.
constexpr const char* kGoldenHeader =
    "# Each case: the item as written, then the generated items. A run of tokens\n"
    "# written «tokens»@line:col-line:col carries spans of the input (one span, or the\n"
    "# input tokens of that range copied in order); all others carry the call site.\n"
    "# A label followed by (resolved at the call site) marks tokens located there that\n"
    "# resolve names as the call site does; (resolved at @line:col-line:col), an\n"
    "# identifier that resolves names as the token there does.\n"
    "# Regenerate after a reviewed change with TORVANE_BLESS=1 (see expand_test.cpp).\n\n";

TEST(Golden, Expansions) {
  std::string out = kGoldenHeader;
#define TORVANE_CASE(name, source) out += GoldenCase(#name, source, ReviewExpansion(source));
#include "expand_cases.inc"
#undef TORVANE_CASE
  ExpectGolden("expand.golden", out);
}

TEST(Golden, Fallbacks) {
  std::string out = kGoldenHeader;
#define TORVANE_CASE(name, source) out += GoldenCase(#name, source, ReviewAll(source));
#include "fallback_cases.inc"
#undef TORVANE_CASE
  ExpectGolden("fallback.golden", out);
}

// An item the derive rejects with one message, at the range `at` (line:col-line:col).
struct ErrorCase {
  const char* source;
  base::StringView message;
  const char* at;
};

template <size_t N>
void ExpectErrors(const ErrorCase (&cases)[N]) {
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(Expand(c.source).errors, std::string(c.message) + " @ " + c.at) << c.source;
  }
}

constexpr ErrorCase kUnionCases[] = {
    {"union U { a: u32 }", msg::UnionUnsupported, "1:1-1:19"},
    {"#[error(\"x\")]\npub union U<T: Copy> { a: T }", msg::UnionUnsupported, "1:1-2:30"},
};

TEST(Errors, Union) { ExpectErrors(kUnionCases); }

// Every message of attribute parsing, at its span. The second of two errors never shows.
constexpr ErrorCase kAttributeCases[] = {
    {"struct S { #[source(x)] a: A }", msg::UnexpectedTokenInAttribute, "1:20-1:21"},
    {"struct S { #[backtrace = 1] a: A }", msg::UnexpectedTokenInAttribute, "1:24-1:25"},
    {"struct S { #[source] #[source] a: A }", msg::DuplicateSource, "1:22-1:31"},
    {"struct S { #[backtrace]\n#[backtrace] a: A }", msg::DuplicateBacktrace, "2:1-2:13"},
    {"struct S { #[from] #[from] a: A }", msg::DuplicateFrom, "1:20-1:27"},
    {"#[error] struct S;", msg::ErrorNeedsArguments, "1:3-1:8"},
    {"#[error = \"x\"] struct S;", msg::ErrorNeedsParentheses, "1:9-1:10"},
    {"#[error[\"x\"]] struct S;", msg::ErrorNeedsParentheses, "1:8-1:9"},
    {"#[error()] struct S;", msg::ErrorArgumentsEmpty, "1:9-1:10"},
    {"#[error(123)] struct S;", msg::ErrorArgumentKind, "1:9-1:12"},
    {"#[error(r#transparent)] struct S;", msg::ErrorArgumentKind, "1:9-1:22"},
    {"#[error((\"x\"))] struct S;", msg::ErrorArgumentKind, "1:9-1:10"},
    {"#[error(b\"x\")] struct S;", msg::ErrorArgumentKind, "1:9-1:13"},
    {"#[error(transparent, \"x\")] struct S(A);", msg::UnexpectedToken, "1:20-1:21"},
    {"#[error(transparent)] #[error(transparent)] struct S(A);", msg::DuplicateTransparent,
     "1:23-1:44"},
    {"#[error(\"a\")] #[error(\"b\")] struct S;", msg::DuplicateDisplay, "1:15-1:28"},
    // Errors inside the second attribute's arguments come first.
    {"#[error(\"a\")] #[error(\"b\", .0u8)] struct S(u8);", msg::SuffixedIndex, "1:29-1:32"},
    {"#[error(\"a\", .4294967296)] struct S(u8);", msg::IndexTooLarge, "1:15-1:25"},
    // The item's attributes are read before its fields, fields in order.
    {"#[error()] struct S { #[source(x)] a: A }", msg::ErrorArgumentsEmpty, "1:9-1:10"},
    {"enum E { A, B(#[source] #[source] u8, #[from] #[from] u8), C(#[error] u8) }",
     msg::DuplicateSource, "1:25-1:34"},
};

TEST(Errors, Attributes) { ExpectErrors(kAttributeCases); }

// Attributes that parse without complaint.
TEST(Errors, AcceptedAttributes) {
  static const char* const kSources[] = {
      "struct S { #[from(skip)] #[from = \"x\"] a: A }",
      "#[error(\"a\")] #[error(transparent)] struct S(A);",  // rejected later, by validation
      "#[error(\"x\" y)] struct S;",
      "#[my::error] #[doc = \"d\"] #[error(\"x\")] struct S;",
      "#[error(\"x\", .self, .match, self.a, x.0)] struct S { a: u8 }",
  };
  for (const char* source : kSources) {
    Expansion e = Expand(source);
    if (!e.errors.empty()) {
      EXPECT_EQ(e.errors.rfind("cannot have both", 0), 0u) << source << ": " << e.errors;
    }
  }
}

// The validation rules, in the order they run, at their spans.
constexpr ErrorCase kValidationCases[] = {
    {"#[from] #[error(\"x\")] struct S { #[from] a: A, #[from] b: B }", msg::MisplacedFrom,
     "1:1-1:8"},
    {"#[source] struct S;", msg::MisplacedSource, "1:1-1:10"},
    {"enum E { #[backtrace] A }", msg::MisplacedBacktrace, "1:10-1:22"},
    {"#[error(\"a\")] #[error(transparent)] struct S(A);", msg::TransparentWithDisplay, "1:1-1:14"},
    {"#[error(\"a\")] enum E { #[error(transparent)] A(u8) }", msg::TransparentWithDisplay,
     "1:1-1:14"},
    {"#[error(transparent)] struct S(A, B);", msg::TransparentFieldCount, "1:1-1:22"},
    {"#[error(transparent)] enum E { A(u8), B(u8, u8) }", msg::TransparentFieldCount, "1:39-1:48"},
    {"#[error(transparent)] struct S(#[source] A);", msg::TransparentStructSource, "1:32-1:41"},
    {"enum E { #[error(transparent)] A(#[source] u8) }", msg::TransparentVariantSource,
     "1:34-1:43"},
    {"struct S { #[from] a: A, #[from] b: B }", msg::DuplicateFrom, "1:26-1:33"},
    {"struct S { #[source] a: A, #[source] b: B }", msg::DuplicateSource, "1:28-1:37"},
    {"struct S { #[backtrace] a: A, #[backtrace] b: B }", msg::DuplicateBacktrace, "1:31-1:43"},
    {"struct S { #[error(transparent)] a: A }", msg::TransparentOnField, "1:12-1:33"},
    {"struct S { #[source] a: A, #[from] b: B }", msg::FromNotSource, "1:28-1:35"},
    {"struct S { #[from] a: A, b: B }", msg::FromExtraFields, "1:12-1:19"},
    {"struct S { #[from] #[backtrace] a: A, b: Backtrace }", msg::FromExtraFields, "1:12-1:19"},
    // A conversion's Location field takes `Location::caller()`: of its type, and one.
    {"struct S<'a> { #[from] a: A, at: &'a Location<'a> }", msg::LocationNotStatic, "1:34-1:50"},
    {"enum E { V(#[from] A, std::panic::Location<'static>) }", msg::LocationNotStatic, "1:23-1:52"},
    {"struct S { #[from] a: A, at: &'static mut Location<'static> }", msg::LocationNotStatic,
     "1:30-1:60"},
    {"struct S { #[from] a: A, at: &'static Location<'static>, b: Backtrace, "
     "again: &'static Location<'static> }",
     msg::DuplicateLocation, "1:72-1:105"},
    {"struct S { #[from] a: A, at: &'static Location<'static>, b: u8 }", msg::FromExtraFields,
     "1:12-1:19"},
    {"struct S<'a> { #[source] e: &'a dyn Error }", msg::NonStaticSource, "1:29-1:42"},
    {"struct S<'a> { #[from] e: Box<Inner<'a>> }", msg::NonStaticSource, "1:27-1:41"},
    // A lifetime a declarative macro passed on arrives in an invisible group.
    {"struct S<'a> { #[from] e: Box<Inner<$('a)>> }", msg::NonStaticSource, "1:27-1:44"},
    {"struct S<'a> { #[source] e: &$($('a)) dyn Error }", msg::NonStaticSource, "1:29-1:48"},
    {"struct S { #[error(\"x\")] a: A }", msg::MisplacedDisplay, "1:12-1:25"},
    {"enum E { #[error(\"a\")] A, B(u8) }", msg::MissingDisplay, "1:27-1:32"},
    {"enum E { A(#[from] io::Error), B(#[from] io::Error) }", msg::DuplicateFromType, "1:34-1:51"},
    // Types are the same by their tokens: spacing, invisible groups and whether the
    // last `>` is joint with a comma after it do not count.
    {"enum E { A { #[from] s: Vec<u8>, }, B { #[from] s: Vec < $(u8) > } }", msg::DuplicateFromType,
     "1:41-1:65"},
    // A `#[backtrace]` field that is not the source must hold a backtrace.
    {"struct S { #[backtrace] retries: u64 }", msg::BacktraceFieldType, "1:34-1:37"},
    {"enum E { A { #[source] s: Inner, #[backtrace] code: Option<u8> } }", msg::BacktraceFieldType,
     "1:53-1:63"},
    {"struct S { #[backtrace] t: Vec<Backtrace>, source: Inner }", msg::BacktraceFieldType,
     "1:28-1:42"},
    // What each `From` converts from counts, with an `Option` layer removed.
    {"enum E { A(#[from] io::Error), B(#[from] Option<io::Error>) }", msg::DuplicateFromType,
     "1:34-1:59"},
    {"enum E { A(#[from] Option<X>), B { #[from] x: std::option::Option<X> } }",
     msg::DuplicateFromType, "1:36-1:69"},
};

TEST(Errors, Validation) { ExpectErrors(kValidationCases); }

TEST(Errors, ValidItemsPass) {
  static const char* const kSources[] = {
      "#[error(transparent)] struct E(io::Error);",
      "struct S { #[from] a: A, b: Backtrace }",
      "struct S { #[from] a: A, #[backtrace] b: Option<Backtrace> }",
      "struct S { #[source] #[from] a: A }",
      "enum E { A(#[from] io::Error), B(#[from] std::io::Error) }",
      "enum E { A(#[from] Option<io::Error>), B(#[from] Option<Option<io::Error>>) }",
      "struct S { #[from] e: E, #[backtrace] t: std::sync::Arc<Backtrace> }",
      "struct S { #[backtrace] source: Inner }",
      "#[error(transparent)] struct S(#[backtrace] Inner);",
      "enum E { A(#[source] #[backtrace] Inner), B(#[backtrace] Box<Backtrace>), "
      "C(#[backtrace] Rc<Backtrace>), D(#[backtrace] Option<bt::Backtrace>), "
      "#[error(transparent)] F(#[backtrace] Inner) }",
      "enum E { A(u8), B }",
      "struct S<'a> { #[source] e: &'static str }",
      "struct S<'a> { #[source] e: Box<dyn Error + 'a> }",
      "struct S<'a> { source: Inner<'a> }",
      "struct S { #[source] e: Inner<$('static)> }",
      "struct S { #[source] e: Box<Inner<$($('static))>> }",
      "struct S { #[source] e: &$('static) dyn Error }",
      "struct S { #[from] a: A, b: Backtrace, at: &'static Location<'static> }",
      "struct S(#[from] A, &$('static) ::core::panic::Location<$('static)>);",
      // Without `#[from]` a Location field is data like any other.
      "struct S<'a> { at: &'a Location<'a>, also: Location<'static> }",
  };
  for (const char* source : kSources) EXPECT_EQ(Expand(source).errors, "") << source;
}

std::string Repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Field types nested deeper than rustc compiles expand: the walks that look for type
// parameters and lifetimes keep their own stacks. `Option<..<T>..>` gets its bound,
// `Box<..<Inner<'a>>..>` its error over the whole type.
TEST(Expansion, DeepFieldTypes) {
  constexpr int kDeep = 5000;
  std::string option = Repeat("Option<", kDeep) + "T" + Repeat(">", kDeep);
  Expansion generic = Expand("#[error(\"{0:?}\")] struct S<T>(" + option + ");");
  EXPECT_EQ(generic.errors, "");
  Item printed(option);
  std::string bound = "where " + token::Print(printed.tokens) + " : :: core :: fmt :: Debug {";
  EXPECT_NE(generic.text.find(bound), std::string::npos);

  std::string source = "#[error(\"{0}\")] struct S(" + Repeat("(", kDeep) + "u8" +
                       Repeat(")", kDeep) + ", [" + Repeat("(&u8, ", kDeep) + "u8" +
                       Repeat(")", kDeep) + "; 2]);";
  EXPECT_EQ(Expand(source).errors, "");

  std::string boxed = Repeat("Box<", kDeep) + "Inner<'a>" + Repeat(">", kDeep);
  EXPECT_EQ(Expand("struct S<'a> { #[source] e: " + boxed + " }").errors,
            "non-static lifetimes are not allowed in the source of an error, because "
            "std::error::Error requires the source is dyn Error + 'static @ 1:29-1:" +
                std::to_string(29 + boxed.size()));
}

// The line of the check that `FailingExpansion` fails.
constexpr int kFailingCheckLine = __LINE__ + 4;

// An expansion that stops at a failed internal check, as a fault in the engine would.
token::TokenStream FailingExpansion(derive::Derivation&) {
  TORVANE_CHECK(1 + 1 == 3);
  return {};
}

// An expansion that runs out of memory after it generated the implementations.
token::TokenStream OutOfMemory(derive::Derivation& derivation) {
  token::TokenStream out = derivation.Expand();
  out.resize(static_cast<size_t>(-1) / 2);  // more than any heap gives
  return out;
}

// An expansion that misuses a vector, which builds with debug checks catch.
token::TokenStream LastOfNone(derive::Derivation&) {
  token::TokenStream none;
  return {none.back()};
}

// After the item parsed, an internal error or an allocation failure is answered with its
// message and the placeholder implementations (tests/golden/placeholders.golden), so
// that the crate reports nothing further; the message names the failed check in a debug
// build of the engine. Before, there is nothing to name.
TEST(Entry, FailedExpansionsKeepThePlaceholderImplementations) {
  constexpr const char* kSource = "#[error(\"x\")] struct S<T: Clone>(T) where T: Default;";
  const std::string message(msg::InternalError);
  std::string located = message;
  std::string last_of_none = message;
#ifndef NDEBUG
  located +=
      ": CHECK(1 + 1 == 3) failed at tests/expand_test.cpp:" + std::to_string(kFailingCheckLine);
  last_of_none += ": CHECK(size_ != 0) failed at base/vector.h:";
#endif
  struct Case {
    entry::Expander expand;
    std::string message;  // or, for a debug check, how it starts
  };
  std::vector<Case> cases = {{FailingExpansion, located}, {OutOfMemory, message}};
#ifdef TORVANE_DEBUG_CHECKS
  cases.push_back({LastOfNone, last_of_none});
#endif
  for (const Case& c : cases) {
    Item item(kSource);
    token::TokenStream answer = entry::Answer(item.tokens, c.expand);
    // The message is the first `::core::compile_error! { .. }`.
    uint32_t end = 0;
    while (end < answer.size() && answer[end].kind != token::Kind::Open) ++end;
    ASSERT_LT(end, answer.size()) << c.message;
    end = token::Next(answer, end);
    std::string shown = token::Print(token::TokenStream(answer.begin(), answer.begin() + end));
    std::string expected = ":: core :: compile_error ! { \"" + c.message;
    if (c.expand == LastOfNone) {
      EXPECT_EQ(shown.rfind(expected, 0), 0u) << shown;
    } else {
      EXPECT_EQ(shown, expected + "\" }");
    }
    token::TokenStream placeholders(answer.begin() + end, answer.end());
    ExpectGolden(
        "placeholders.golden",
        kGoldenHeader + GoldenCase("FailedExpansion", kSource,
                                   layout::LayoutItems(placeholders, SourceRanges(item.lexed))));
  }

  Item broken("struct S(u8);");
  broken.tokens[2].partner = 0xFFFFFFFFu;
  EXPECT_THROW((void)entry::Answer(broken.tokens, FailingExpansion), base::InternalError);
}

// Builds the model of one item for the query tests.
struct Model : Item {
  explicit Model(std::string_view source) : Item(source) {
    auto parsed = Parse();
    EXPECT_TRUE(parsed.ok()) << source;
    input = parsed.value();
    auto model = derive::Input::FromSyntax(tree, input);
    EXPECT_TRUE(model.ok()) << source;
    s = std::move(model.value().struct_);
  }
  // The name (or position) of a field, or "-".
  static std::string Name(const derive::Field* f) {
    if (f == nullptr) return "-";
    return f->member.named ? std::string(f->member.ident.text) : std::to_string(f->member.index);
  }
  syntax::DeriveInput input;
  derive::Struct s;
};

// An inferred bound names each type once, with each trait once, however the type is
// spelled: types are the same by their tokens.
TEST(Bounds, OneBoundPerTypeAndTrait) {
  std::string text = Expand(
                         "#[error(\"{a} {b} {c:?} {d}\")] "
                         "struct S<T> { a: Vec<T>, b: Vec < T >, c: Vec<T>, d: $(Vec<T>) }")
                         .text;
  size_t impl = text.find("Display for S < T >");
  ASSERT_NE(impl, std::string::npos) << text;
  EXPECT_EQ(text.substr(impl, text.find('{', impl) - impl),
            "Display for S < T > where Vec < T >: :: core :: fmt :: Display + :: core :: fmt :: "
            "Debug ");
}

TEST(Roles, Struct) {
  struct Case {
    const char* source;
    const char* source_field;
    const char* from_field;
    const char* backtrace_field;
    const char* distinct_backtrace;
  };
  static const Case kCases[] = {
      {"struct S { source: io::Error }", "source", "-", "-", "-"},
      {"struct S { source: A, #[source] cause: B }", "cause", "-", "-", "-"},
      {"struct S { #[source] a: A, #[from] b: B }", "a", "b", "-", "-"},
      {"struct S { #[from] a: A, #[source] b: B }", "a", "a", "-", "-"},
      {"struct S { r#source: A }", "-", "-", "-", "-"},
      {"struct S(A, Backtrace);", "-", "-", "1", "1"},
      {"struct S { a: Option<Backtrace> }", "-", "-", "-", "-"},
      {"struct S { #[backtrace] a: Option<Backtrace> }", "-", "-", "a", "a"},
      {"struct S { #[from] #[backtrace] a: A }", "a", "a", "a", "-"},
      {"struct S { #[from] a: A, trace: Backtrace }", "a", "a", "trace", "trace"},
      {"struct S { a: Backtrace, b: std::backtrace::Backtrace }", "-", "-", "a", "a"},
      {"struct S { a: Backtrace, #[backtrace] b: B }", "-", "-", "b", "b"},
  };
  for (const Case& c : kCases) {
    Model m(c.source);
    const auto& fields = m.s.fields;
    EXPECT_EQ(Model::Name(derive::SourceField(fields)), c.source_field) << c.source;
    EXPECT_EQ(Model::Name(derive::FromField(fields)), c.from_field) << c.source;
    EXPECT_EQ(Model::Name(derive::BacktraceField(m.tree, fields)), c.backtrace_field) << c.source;
    EXPECT_EQ(Model::Name(derive::DistinctBacktraceField(m.tree, fields)), c.distinct_backtrace)
        << c.source;
  }
}

TEST(Roles, SourceSpanPrefersSourceThenFrom) {
  Model m("struct S { #[from] #[source] a: A, b: B }");
  // `source` of `#[source]` is at 1:22.
  EXPECT_EQ(lex::FormatRange(m.lexed, derive::SourceSpan(m.tree, m.s.fields[0]),
                             derive::SourceSpan(m.tree, m.s.fields[0])),
            "1:22-1:28");
  EXPECT_EQ(derive::SourceSpan(m.tree, m.s.fields[1]), m.s.fields[1].member.span);
}

// Type queries over the one field of `struct S<T, E, 'a, const N: usize> { f: «type» }`.
TEST(Types, Queries) {
  struct Case {
    const char* type;
    bool is_option;
    bool is_backtrace;
    bool mentions_param;
    const char* unoptional;
  };
  static const Case kCases[] = {
      {"T", false, false, true, "T"},
      {"Box<T>", false, false, true, "Box < T >"},
      {"Option<Vec<T>>", true, false, true, "Vec < T >"},
      {"std::result::Result<u8, E>", false, false, true, "std :: result :: Result < u8 , E >"},
      {"Cow<'a, T>", false, false, true, "Cow < 'a , T >"},
      {"&T", false, false, false, "& T"},
      {"&'a mut T", false, false, false, "& 'a mut T"},
      {"[T; 4]", false, false, false, "[T ; 4]"},
      {"(T, u8)", false, false, false, "(T , u8)"},
      {"*const T", false, false, false, "* const T"},
      {"T::Source", false, false, false, "T :: Source"},
      {"<T as Trait>::Source", false, false, false, "< T as Trait >:: Source"},
      {"Vec<&T>", false, false, false, "Vec <& T >"},
      {"Box<dyn Fn(T)>", false, false, false, "Box < dyn Fn (T) >"},
      {"U", false, false, false, "U"},
      {"N", false, false, false, "N"},
      {"core::option::Option<io::Error>", true, false, false, "io :: Error"},
      {"other::Option<E>", true, false, true, "E"},
      {"Option<T, U>", false, false, true, "Option < T , U >"},
      {"Option", false, false, false, "Option"},
      {"Option<'a>", false, false, false, "Option < 'a >"},
      {"(Option<T>)", false, false, false, "(Option < T >)"},
      {"Backtrace", false, true, false, "Backtrace"},
      {"std::backtrace::Backtrace", false, true, false, "std :: backtrace :: Backtrace"},
      {"<T as X>::Backtrace", false, true, false, "< T as X >:: Backtrace"},
      {"Option<Backtrace>", true, false, false, "Backtrace"},
      {"&Backtrace", false, false, false, "& Backtrace"},
      {"Backtrace<T>", false, false, true, "Backtrace < T >"},
      // Types a declarative macro passed on arrive in invisible groups.
      {"$(Option<$(T)>)", true, false, true, "T"},
      {"$($(std::backtrace::Backtrace))", false, true, false, "std :: backtrace :: Backtrace"},
      {"Box<$(T)>", false, false, true, "Box < T >"},
  };
  for (const Case& c : kCases) {
    std::string source = std::string("struct S<T, E, 'a, const N: usize> { f: ") + c.type + " }";
    Model m(source);
    const derive::Field& f = m.s.fields[0];
    EXPECT_EQ(derive::TypeIsOption(m.tree, f.ty), c.is_option) << c.type;
    EXPECT_EQ(derive::TypeIsBacktrace(m.tree, f.ty), c.is_backtrace) << c.type;
    EXPECT_EQ(f.mentions_type_param, c.mentions_param) << c.type;
    EXPECT_EQ(token::Print(derive::UnoptionalType(m.tree, f.ty)), c.unoptional) << c.type;
  }
}

// Whether the one field of `struct S<'a, T, const N: usize> { f: «type» }` holds the item
// itself with its own arguments, looked for where type parameters are.
TEST(Types, NamesItem) {
  struct Case {
    const char* type;
    bool names_item;
  };
  static const Case kCases[] = {
      {"Box<S<'a, T, N>>", true},
      {"Vec<Option<S<'a, T, N>>>", true},
      {"Pair<T, Box<Self>>", true},
      {"Box<$(S<'a, T, N>)>", true},
      {"Pair<T, S<'a, $(T), N>>", true},
      {"Pair<T, S<'a, u8, N>>", false},  // another instance
      {"Pair<T, S<'a, N, T>>", false},
      {"Pair<T, S<'a, T>>", false},
      {"Pair<T, S>", false},
      {"Pair<T, other::S<'a, T, N>>", false},  // perhaps another type
      {"Pair<T, &S<'a, T, N>>", false},        // not looked into, as for type parameters
      {"Box<Self>", false},                    // mentions no type parameter: gets no bound anyway
  };
  for (const Case& c : kCases) {
    std::string source = std::string("struct S<'a, T, const N: usize> { f: ") + c.type + " }";
    Model m(source);
    EXPECT_EQ(m.s.fields[0].names_item, c.names_item) << c.type;
  }
}

// What a `#[backtrace]` field that is not the source may hold.
TEST(Types, HoldsBacktrace) {
  static const base::Pair<const char*, bool> kCases[] = {
      {"Backtrace", true},
      {"std::backtrace::Backtrace", true},
      {"Option<Backtrace>", true},
      {"Box<Backtrace>", true},
      {"std::sync::Arc<std::backtrace::Backtrace>", true},
      {"Rc<Backtrace>", true},
      {"$(Option<$(Backtrace)>)", true},
      {"u64", false},
      {"Option<u8>", false},
      {"Option<Box<Backtrace>>", false},  // `From` fills an option with the backtrace itself
      {"Vec<Backtrace>", false},
      {"Cell<Backtrace>", false},
      {"&Backtrace", false},
      {"Backtrace<T>", false},
  };
  for (const auto& [type, holds] : kCases) {
    std::string source = std::string("struct S { f: ") + type + " }";
    Model m(source);
    EXPECT_EQ(derive::HoldsBacktrace(m.tree, m.s.fields[0].ty), holds) << type;
  }
}

// What counts as a conversion's Location field, and which of them is the one
// `Location::caller()` fills.
TEST(Types, Location) {
  struct Case {
    const char* type;
    bool names_location;
    bool is_location;
  };
  static const Case kCases[] = {
      {"&'static Location<'static>", true, true},
      {"&'static core::panic::Location<'static>", true, true},
      {"&'static Location", true, true},
      {"&$('static) $(Location<$('static)>)", true, true},
      {"(&'static Location<'static>)", false, false},
      {"&'a Location<'a>", true, false},
      {"&'static Location<'a>", true, false},
      {"&Location<'static>", true, false},
      {"&'static mut Location<'static>", true, false},
      {"&'static Location<'static, T>", true, false},
      {"Location<'static>", true, false},
      {"Option<&'static Location<'static>>", false, false},
      {"&'static Locations", false, false},
  };
  for (const Case& c : kCases) {
    std::string source = std::string("struct S<'a, T> { f: ") + c.type + " }";
    Model m(source);  // the model's tokens view the source
    syntax::TypeId ty = m.s.fields[0].ty;
    EXPECT_EQ(derive::TypeNamesLocation(m.tree, ty), c.names_location) << c.type;
    EXPECT_EQ(derive::TypeIsLocation(m.tree, ty), c.is_location) << c.type;
  }
  static const TextCase kFields[] = {
      {"struct S { a: &'static Location<'static>, b: &'static Location<'static> }", "a"},
      {"struct S { #[from] a: &'static Location<'static>, b: Location<'static> }", "b"},
      {"struct S { #[backtrace] a: &'static Location<'static>, #[source] b: Location, c: u8 }",
       "-"},
  };
  for (const TextCase& c : kFields) {
    Model m(c.input);
    EXPECT_EQ(Model::Name(derive::LocationField(m.tree, m.s.fields)), c.expected) << c.input;
  }
}

// The leading-dot field shorthand in display arguments.
TEST(DisplayArgs, Rewrites) {
  static const TextCase kCases[] = {
      {", .0, .name", ", _0 , name"},
      {", self.name, x.0", ", self . name , x . 0"},
      {", .0.len()", ", _0 . len ()"},
      {", .0.1", ", _0 . 1"},
      {", (.a + .b)", ", (a + b)"},
      {", [.0], {.0}", ", [_0] , { _0 }"},
      {", -.0, &.inner", ", -_0 , &inner"},  // the operators stay joint
      {", f(.x), f .x", ", f (x) , f . x"},
      {", .self, .match, .r#type", ", . self , . match , r#type"},
      {", .0.1e5", ", . 0.1e5"},
      {", .0x1, .1_0", ", _1 , _10"},
      {", a == .b, a -> .c", ", a == b , a -> c"},
      {",", ""},
      {"", ""},
  };
  for (const TextCase& c : kCases) {
    std::string source = std::string("#[error(\"x\"") + c.input + ")] struct S;";
    Model m(source);
    ASSERT_TRUE(m.s.attrs.display.has_value()) << source;
    EXPECT_EQ(token::Print(m.s.attrs.display->args), c.expected) << source;
    EXPECT_EQ(m.s.attrs.display->needs_formatting, *c.expected != '\0') << source;
  }
}

TEST(DisplayArgs, NewTokensTakeTheLiteralSpan) {
  Model m("#[error(\"x\", .0.1)] struct S;");
  const token::TokenStream& args = m.s.attrs.display->args;
  ASSERT_EQ(args.size(), 4u);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(lex::FormatRange(m.lexed, args[i].span, args[i].span), "1:15-1:18");
  }
}

TEST(DisplayArgs, InvisibleGroupsAreCopiedWhole) {
  Model m("#[error(\"x\", $(.0), ($(.a)))] struct S;");
  EXPECT_EQ(token::Print(m.s.attrs.display->args), ", . 0 , (. a)");
}

// A format literal passed through a declarative macro arrives in an invisible group.
TEST(DisplayArgs, FormatLiteralInInvisibleGroup) {
  Expansion e = Expand("#[error($(\"x {}\"), 1)] struct S;");
  EXPECT_EQ(e.errors, "");
  EXPECT_NE(e.text.find("write ! (__formatter , \"x {}\" , 1)"), std::string::npos) << e.text;
}

// Placeholders that name fields become named arguments bound to the fields.
TEST(Shorthand, Rewrites) {
  struct Case {
    const char* item;    // the display attribute and the item
    const char* format;  // the rewritten literal
    const char* args;
    const char* traits;  // "position:trait ..." with traits by rank
    bool as_display;
    bool needs_formatting;
  };
  static const Case kCases[] = {
      {R"x(#[error("bad {expected:?} in {path}")] struct S { expected: u8, path: P })x",
       R"x("bad {expected:?} in {path}")x", ", expected = expected , path = path . as_display ()",
       "0:0 1:1", true, true},
      {R"x(#[error("{0} ({1:x})")] struct S(A, B);)x", R"x("{_0} ({_1:x})")x",
       ", _0 = _0 . as_display () , _1 = _1", "0:1 1:3", true, true},
      {R"x(#[error("plain")] struct S { a: u8 })x", R"x("plain")x", "", "", false, false},
      {R"x(#[error("{{x}}")] struct S { x: u8 })x", R"x("{{x}}")x", "", "", false, true},
      {R"x(#[error("a}")] struct S;)x", R"x("a}")x", "", "", false, true},
      {R"x(#[error("{} {:?} {:>5}", 1, 2, 3)] struct S;)x", R"x("{} {:?} {:>5}")x", ", 1 , 2 , 3",
       "", false, true},
      {R"x(#[error("{0}")] struct S { a: u8 })x", R"x("{0}")x", "", "", false, true},
      {R"x(#[error("{00}")] struct S(u8);)x", R"x("{_0}")x", ", _0 = _0 . as_display ()", "0:1",
       true, true},
      {R"x(#[error("{4294967296} {a}")] struct S { a: u8 })x", R"x("{4294967296} {a}")x", "", "",
       false, true},
      {R"x(#[error("{x")] struct S { x: u8 })x", R"x("{x")x", "", "", false, true},
      {R"x(#[error("{x")] struct S;)x", R"x("{x")x", ", x = x", "", false, true},
      {R"x(#[error("{limit}")] struct S { a: u8 })x", R"x("{limit}")x", ", limit = limit", "",
       false, true},
      // A name is its text, raw or not; format strings write it without `r#`, and each
      // placeholder gets its own field whatever the other fields and arguments are named.
      {R"x(#[error("{r#type}")] struct S { r#type: u8 })x", R"x("{type}")x",
       ", r#type = r#type . as_display ()", "0:1", true, true},
      {R"x(#[error("{r#type} {r_type}")] struct S { r#type: u8, r_type: u8 })x",
       R"x("{type} {r_type}")x",
       ", r#type = r#type . as_display () , r_type = r_type . as_display ()", "0:1 1:1", true,
       true},
      {R"x(#[error("{type:?} {r#type}")] struct S { r#type: u8 })x", R"x("{type:?} {type}")x",
       ", r#type = r#type", "0:0 0:1", false, true},
      {R"x(#[error("{r#type}", r_type = 5)] struct S { r#type: u8 })x", R"x("{type}")x",
       ", r_type = 5 , r#type = r#type . as_display ()", "0:1", true, true},
      {R"x(#[error("{type}", r#type = 5)] struct S { r#type: u8 })x", R"x("{type}")x",
       ", r#type = 5", "0:1", false, true},
      {R"x(#[error("{r#a} {a:w$} {a:type$}")] struct S { a: f64, r#w: usize, r#type: usize })x",
       R"x("{a} {a:w$} {a:type$}")x", ", a = a . as_display () , r#w = r#w , r#type = r#type",
       "0:1", true, true},
      {R"x(#[error("{type} {r#dyn} {self}")] struct S;)x", R"x("{type} {dyn} {self}")x",
       ", r#type = r#type , r#dyn = r#dyn , self = self", "", false, true},
      {R"x(#[error("{0} {1:0$} {0:?}", _0 = 5, __0 = 6)] struct S(usize, u8);)x",
       R"x("{___0} {_1:___0$} {___0:?}")x",
       ", _0 = 5 , __0 = 6 , ___0 = _0 . as_display () , _1 = _1", "0:0 0:1 1:1", true, true},
      {R"x(#[error("{x:?} {x}")] struct S { x: u8 })x", R"x("{x:?} {x}")x", ", x = x", "0:0 0:1",
       false, true},
      {R"x(#[error("{x} {x:?}")] struct S { x: u8 })x", R"x("{x} {x:?}")x",
       ", x = x . as_display ()", "0:0 0:1", true, true},
      {R"x(#[error("{x}", x = 5)] struct S { x: u8 })x", R"x("{x}")x", ", x = 5", "0:1", false,
       true},
      {R"x(#[error("{x} {y}", y = 5)] struct S { x: u8 })x", R"x("{x} {y}")x",
       ", y = 5 , x = x . as_display ()", "0:1", true, true},
      {R"x(#[error("{x}", y = 5,)] struct S { x: u8 })x", R"x("{x}")x",
       ", y = 5 , x = x . as_display ()", "0:1", true, true},
      {R"x(#[error("{a}{b}")] struct S { a: u8, b: u8 })x", R"x("{a}{b}")x",
       ", a = a . as_display () , b = b . as_display ()", "0:1 1:1", true, true},
      {R"x(#[error("{n:#x} {n:08X} {n:#?} {n:>8} {n:.3} {n:e} {n:p} {n:o} {n:b} {n:E}")] struct S { n: u8 })x",
       R"x("{n:#x} {n:08X} {n:#?} {n:>8} {n:.3} {n:e} {n:p} {n:o} {n:b} {n:E}")x", ", n = n",
       "0:0 0:1 0:2 0:3 0:4 0:5 0:6 0:7 0:8", false, true},
      // Names are identifiers as format strings take them, Unicode letters included.
      {R"x(#[error("{naïve} {größe:?}")] struct S { na: u8, größe: u8 })x",
       R"x("{naïve} {größe:?}")x", ", naïve = naïve , größe = größe", "1:0", false, true},
      {R"x(#[error("{\u{67}r\u{f6}ße}")] struct S { größe: u8 })x", R"x("{\u{67}r\u{f6}ße}")x",
       ", größe = größe . as_display ()", "0:1", true, true},
      // A literal keeps its spelling: escapes, raw hashes, and its text when no name
      // changes.
      {R"x(#[error(r#"raw "{a}""#)] struct S { a: u8 })x", R"x(r#"raw "{a}""#)x",
       ", a = a . as_display ()", "0:1", true, true},
      {R"x(#[error(r#"raw "{0}""#)] struct S(u8);)x", R"x(r#"raw "{_0}""#)x",
       ", _0 = _0 . as_display ()", "0:1", true, true},
      {R"x(#[error("tab\t{a}\u{e9}")] struct S { a: u8 })x", R"x("tab\t{a}\u{e9}")x",
       ", a = a . as_display ()", "0:1", true, true},
      {R"x(#[error("\u{202E}{0}\u{202C} \x41\
          {r#type}")] struct S(u8);)x",
       R"x("\u{202E}{_0}\u{202C} \x41\
          {type}")x",
       ", _0 = _0 . as_display () , r#type = r#type", "0:1", true, true},
      // Braces written as escapes are braces of the format string.
      {R"x(#[error("\x7b0\u{7D} \x7B\x7b")] struct S(u8);)x", R"x("\x7b_0\u{7D} \x7B\x7b")x",
       ", _0 = _0 . as_display ()", "0:1", true, true},
      // Widths and precisions taken from fields become arguments as `{N}` and `{name}` do,
      // `N$` rewritten; `.*`, other counts and types stay.
      {R"x(#[error("[{0:1$}] then {2}")] struct S(u32, usize, u8);)x",
       R"x("[{_0:_1$}] then {_2}")x", ", _0 = _0 , _1 = _1 , _2 = _2 . as_display ()", "0:1 2:1",
       true, true},
      {R"x(#[error("{0:>1$.2$} {0:.1$e} {0:01$} {0:0$x} {:1$}", 9)] struct S(f64, usize, usize);)x",
       R"x("{_0:>_1$._2$} {_0:._1$e} {_0:0_1$} {_0:_0$x} {:_1$}")x",
       ", 9 , _0 = _0 , _1 = _1 , _2 = _2", "0:1 0:3 0:7", false, true},
      {R"x(#[error("{0:.*} {0:5.3} {0:w$} {0:x?} {0:9$} {0:_$}", 2)] struct S(f64);)x",
       R"x("{_0:.*} {_0:5.3} {_0:w$} {_0:x?} {_0:9$} {_0:_$}")x", ", 2 , _0 = _0", "0:0 0:1", false,
       true},
      {R"x(#[error("{a:w$} {a:>.w$} {a:x$}")] struct S { a: f64, w: usize })x",
       R"x("{a:w$} {a:>.w$} {a:x$}")x", ", a = a , w = w", "0:1", false, true},
      {R"x(#[error("{a:w$}", w = 3)] struct S { a: f64, w: usize })x", R"x("{a:w$}")x",
       ", w = 3 , a = a", "0:1", false, true},
      {R"x(#[error("{a:1$} {a:}>5} {a:{^5}")] struct S { a: u8 })x",
       R"x("{a:1$} {a:}>5} {a:{^5}")x", ", a = a", "0:1", false, true},
      {R"x(#[error("{r#}")] struct S;)x", R"x("{r#}")x", "", "", false, true},
  };
  for (const Case& c : kCases) {
    Model m(c.item);
    const derive::Display& d = *m.s.attrs.display;
    EXPECT_EQ(d.format.text, c.format) << c.item;
    EXPECT_EQ(token::Print(d.args), c.args) << c.item;
    std::string traits;
    for (const auto& [position, trait] : d.field_traits) {
      if (!traits.empty()) traits += ' ';
      traits += std::to_string(position) + ":" + std::to_string(static_cast<int>(trait));
    }
    EXPECT_EQ(traits, c.traits) << c.item;
    EXPECT_EQ(d.uses_as_display, c.as_display) << c.item;
    EXPECT_EQ(d.needs_formatting, c.needs_formatting) << c.item;
  }
}

// Field references, written (`.a`, `.0`) or made for placeholders, resolve names as the
// fields' pattern bindings do, which may come from another macro's hygiene context than
// the attribute; every other identifier resolves where it is located. Each identifier
// of the arguments, with `@range` where it resolves elsewhere.
TEST(Shorthand, FieldReferencesResolveAsTheirBindings) {
  static const TextCase kCases[] = {
      {R"x(#[error("{a} {b:w$}", .a, .c, a.b)] struct S { a: u8, b: u8, w: usize })x",
       "a@1:48-1:49 c a b a a@1:48-1:49 as_display b b@1:55-1:56 w w@1:62-1:63"},
      {R"x(#[error("{r#type}", .r#type)] struct S { r#type: u8 })x",
       "r#type@1:42-1:48 r#type r#type@1:42-1:48 as_display"},
      // A positional binding carries the literal's span: only a written index moves.
      {R"x(#[error("{0} {}", .1, .0.0)] struct S(u8, (u8,));)x",
       "_1@1:9-1:17 _0@1:9-1:17 _0 _0 as_display"},
  };
  for (const TextCase& c : kCases) {
    Model m(c.input);
    std::string idents;
    for (const token::Token& t : m.s.attrs.display->args) {
      if (t.kind != token::Kind::Ident) continue;
      if (!idents.empty()) idents += ' ';
      idents += (t.IsRaw() ? "r#" : "") + std::string(t.text);
      if (t.resolved_at() != token::kCallSite) {
        idents += "@" + lex::FormatRange(m.lexed, t.resolved_at(), t.resolved_at());
      }
    }
    EXPECT_EQ(idents, c.expected) << c.input;
  }
}

// A literal that needs no change is the input token itself, which goes back to the
// compiler by reference; a rewritten one is new text with the literal's span.
TEST(Shorthand, UnchangedLiteralIsTheInputToken) {
  Model same(R"(#[error("{a} \u{202E}")] struct S { a: u8 })");
  EXPECT_NE(same.s.attrs.display->format.origin(), 0u);
  Model rewritten(R"(#[error("{0} \u{202E}")] struct S(u8);)");
  const token::Token& format = rewritten.s.attrs.display->format;
  EXPECT_EQ(format.origin(), 0u);
  EXPECT_EQ(lex::FormatRange(rewritten.lexed, format.span, format.span), "1:9-1:23");
}

// A literal whose value rustc rejects (only a bridge can hand one over; the lexer stops
// at it) stays as written with its arguments, and the expansion succeeds, so that
// rustc's own error on the literal is the only one.
TEST(Shorthand, ValueRustcRejectsStaysAsWritten) {
  static const char* const kBodies[] = {
      R"("bad \x80 {0}")",  R"("bad \u{D800} {0}")", R"("bad \q {0}")",
      R"("bad \u{7B {0}")", "\"bad \r {0}\"",        R"("{0}"x)",
  };
  for (const char* body : kBodies) {
    Item item(R"(#[error("{}", 1)] struct S(u8);)");
    for (token::Token& t : item.tokens) {
      if (t.kind == token::Kind::Literal && t.lit_kind() == token::LitKind::Str) t.text = body;
    }
    auto parsed = item.Parse();
    ASSERT_TRUE(parsed.ok()) << body;
    auto model = derive::Input::FromSyntax(item.tree, parsed.value());
    ASSERT_TRUE(model.ok()) << body;
    const derive::Display& d = *model.value().struct_.attrs.display;
    EXPECT_EQ(d.format.text, body);
    EXPECT_NE(d.format.origin(), 0u) << body;
    EXPECT_EQ(token::Print(d.args), ", 1") << body;
    EXPECT_TRUE(derive::TryDeriveError(item.tokens).ok()) << body;
  }
}

// Generated arguments carry the format literal's span.
TEST(Shorthand, ArgumentsTakeTheLiteralSpan) {
  Model m(R"(#[error("{0}")] struct S(u8);)");
  for (const token::Token& t : m.s.attrs.display->args) {
    EXPECT_EQ(lex::FormatRange(m.lexed, t.span, t.span), "1:9-1:14");
  }
}

TEST(Shorthand, ExplicitNamedArgs) {
  static const TextCase kCases[] = {
      {"", ""},
      {", x = 1", "x"},
      {", x = 1, y = f(2),", "x y"},
      {", a == b", ""},
      {", self.limit, max = self.max", "max"},
      {", r#type = 1", "type"},
      {", (a, b = c)", ""},
      {"x = 1, y = 2", "y"},
      // Only a name that begins an argument counts; the scanner finds where each ends.
      {", f::<A, b = C>()", ""},
      {", |a, b| a == b, c = 1", "c"},
      // Where the scanner cannot step over an argument, every `, name =` outside a group
      // counts.
      {", x as, y = 1", "y"},
      {", , y = 1", "y"},
      {", x as, f::<A, b = C>()", "b"},
  };
  for (const TextCase& c : kCases) {
    base::Arena arena;
    base::ArenaScope scope(arena);
    lex::Lexed lexed = lex::Lex(c.input);
    std::string names;
    derive::FmtArguments found = derive::ExplicitNamedArgs(lexed.tokens);
    for (const auto& entry : found.named.entries()) {
      if (!names.empty()) names += ' ';
      std::string_view text = entry.name.text;
      names += (entry.name.raw ? "r#" : "") + std::string(text);
    }
    EXPECT_EQ(names, c.expected) << c.input;
  }
}

// Every fixed message is expected by a row of the error tables above, or by the Entry
// tests, which check the internal error.
TEST(Messages, EachIsExpectedSomewhere) {
  std::set<std::string_view> expected = {msg::InternalError};
  auto add = [&expected](const auto& table) {
    for (const ErrorCase& c : table) expected.insert(c.message);
  };
  add(kUnionCases);
  add(kAttributeCases);
  add(kValidationCases);
  for (std::string_view message : msg::kAll) {
    EXPECT_EQ(expected.count(message), 1u) << "no test expects the message: " << message;
  }
}

}  // namespace
}  // namespace torvane::testing
