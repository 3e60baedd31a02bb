// torvane-expand's configuring of items: cfg predicates against the values of a build,
// and items as rustc hands them to the derive once cfg and cfg_attr are applied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expand/cfg.h"
#include "expand/derive_items.h"
#include "harness.h"
#include "layout/layout.h"

namespace torvane::testing {
namespace {

using expand::CfgSet;
using expand::Truth;

// `--cfg` values, `--features` and `--target-cfg` (given, when `target`) as one string:
// `cfg:SPEC feature:NAME target`.
CfgSet Build(const std::vector<std::string>& values) {
  CfgSet cfg;
  for (const std::string& v : values) {
    if (v == "target") {
      cfg.KnowTarget();
    } else if (v.rfind("feature:", 0) == 0) {
      cfg.AddFeatures(v.substr(8));
    } else {
      EXPECT_TRUE(cfg.Add(v)) << v;
    }
  }
  return cfg;
}

TEST(Cfg, Predicates) {
  struct Case {
    std::vector<std::string> build;
    const char* predicate;
    Truth truth;
    const char* unknown;  // the predicate not evaluated, and why
  };
  const Truth T = Truth::True, F = Truth::False, U = Truth::Unknown;
  const Case kCases[] = {
      {{}, "all()", T, ""},
      {{}, "any()", F, ""},
      {{}, "not(any())", T, ""},
      {{}, "true", T, ""},
      {{}, "false", F, ""},
      // Names no value is given for are not set, as for rustc.
      {{}, "feature = \"std\"", F, ""},
      {{"feature:std,serde"}, "all(feature = \"std\", feature = \"serde\")", T, ""},
      {{"feature:std serde"}, "feature = \"serde\"", T, ""},
      {{"feature:std"}, "feature", F, ""},
      {{}, "my_cfg", F, ""},
      {{"my_cfg"}, "my_cfg", T, ""},
      {{"my_cfg"}, "my_cfg = \"x\"", F, ""},
      {{"level=\"2\""}, "level = \"2\"", T, ""},
      {{"level=\"2\""}, "any(level = \"3\", level)", F, ""},
      // What rustc sets for the target or the build, unless given.
      {{}, "unix", U, "unix: rustc sets `unix` for the target or the build"},
      {{},
       "not(debug_assertions)",
       U,
       "debug_assertions: rustc sets `debug_assertions` for the target or the build"},
      {{},
       "target_os = \"linux\"",
       U,
       "target_os = \"linux\": rustc sets `target_os` for the target"},
      {{}, "all(feature = \"x\", target_os = \"linux\")", F, ""},
      {{}, "any(all(), test)", T, ""},
      {{}, "any(any(), test, windows)", U, "test: rustc sets `test` for the target or the build"},
      {{"target_os=\"linux\""}, "target_os = \"macos\"", F, ""},
      {{"target_os=\"linux\""},
       "all(target_os = \"linux\", unix)",
       U,
       "unix: rustc sets `unix` for the target or the build"},
      {{"target", "unix"}, "all(unix, not(windows), not(test))", T, ""},
      // What it does not evaluate.
      {{}, "version(\"1.80\")", U, "version(\"1.80\"): the tool does not evaluate `version(...)`"},
      {{}, "a, b", U, "a, b: not a cfg predicate"},
      {{}, "not(a, b)", U, "not(a, b): `not` takes one predicate"},
      {{}, "a = 1", U, "a = 1: not a cfg predicate"},
  };
  for (const Case& c : kCases) {
    Item item(c.predicate);
    const token::TokenStream& ts = item.tokens;
    expand::Evaluation e =
        expand::Evaluate(Build(c.build), ts, token::Range{0, static_cast<uint32_t>(ts.size())});
    EXPECT_EQ(e.truth, c.truth) << c.predicate;
    std::string unknown = e.truth == U ? expand::PredicateText(ts, e.unknown) + ": " + e.why : "";
    EXPECT_EQ(unknown, c.unknown) << c.predicate;
  }
}

TEST(Cfg, ValuesOnTheCommandLine) {
  CfgSet cfg;
  for (const char* bad : {"", "=\"x\"", "1a", "a-b", "a=x", "a=\"x", "a b"}) {
    EXPECT_FALSE(cfg.Add(bad)) << bad;
  }
  for (const char* good : {"a", "_x1", "a=\"\"", "target_os=\"linux\""}) {
    EXPECT_TRUE(cfg.Add(good)) << good;
  }
}

// The input of every derived item of `source`, laid out, each after `// Name`.
std::string Inputs(std::string_view source, const std::vector<std::string>& build,
                   std::vector<expand::Note>* notes = nullptr) {
  Item item(source);
  std::string out;
  for (const expand::DeriveItem& d : expand::FindDeriveItems(item.tokens, Build(build), notes)) {
    out += "// " + d.name + "\n" + layout::LayoutItems(d.input);
  }
  return out;
}

TEST(Cfg, ItemsAsRustcHandsThemToTheDerive) {
  struct Case {
    std::vector<std::string> build;
    const char* source;
    const char* inputs;
  };
  const Case kCases[] = {
      // As rustc hands this item over: the item's own cfg attributes go, its parts' stay;
      // cfg_attr expands in place, nested ones too.
      {{},
       "#[derive(Debug)] #[cfg(all())] #[cfg_attr(all(), derive(torvane::Error))] "
       "#[cfg_attr(any(), error(\"no\"))] "
       "#[cfg_attr(all(), error(\"yes\"), cfg_attr(all(), doc = \"nested\"))] "
       "#[cfg(not(any()))] enum E<#[cfg(any())] T, U> { #[cfg(all())] #[error(\"a\")] "
       "A(#[cfg(any())] u8, U), #[cfg(any())] B, C { #[cfg(any())] x: u8, "
       "#[cfg_attr(all(), source)] y: HashMap<u8, u8> }, }",
       "// E\n#[derive(Debug)]\n#[error(\"yes\")]\n#[doc = \"nested\"]\n"
       "enum E<U> { #[cfg(all())] #[error(\"a\")] A(U), C { #[source] y: HashMap<u8, u8> }, }\n"},
      // Parts split at commas outside `<...>`, whatever the types hold; the comma before
      // a part that goes stays, as rustc leaves it.
      {{"feature:a"},
       "#[derive(Error)] struct S<T: Into<u8>, #[cfg(any())] const N: usize = 1>("
       "HashMap<T, fn(u8, u8) -> Vec<u8>>, #[cfg(feature = \"b\")] u8, "
       "#[cfg(feature = \"a\")] u16) "
       "where T: Fn(u8) -> u8;",
       "// S\nstruct S<T: Into<u8>,>(HashMap<T, fn (u8, u8) -> Vec<u8>>, #[cfg(feature = \"a\")] "
       "u16) where T: Fn(u8) -> u8;\n"},
      {{},
       "#[derive(Error)] #[error(\"e\")] enum E { A = 1, #[cfg(any())] B = 2, C(u8) = 3 }",
       "// E\n#[error(\"e\")]\nenum E { A = 1, C(u8) = 3 }\n"},
      // Whole items and modules, and inner cfg attributes of a module.
      {{"feature:x"},
       "#[cfg(feature = \"y\")] #[derive(Error)] struct Gone; "
       "#[cfg_attr(feature = \"x\", derive(Error))] struct Here; "
       "mod m { #[derive(Error)] pub struct A; mod n { #![cfg(any())] #[derive(Error)] struct B; } "
       "#[cfg(feature = \"x\")] pub(crate) mod o { #[derive(Error)] enum C {} } }",
       "// Here\nstruct Here;\n// m::A\npub struct A;\n// m::o::C\nenum C {}\n"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Inputs(c.source, c.build), c.inputs) << c.source;
}

TEST(Cfg, NotesSayWhatIsNotExpanded) {
  std::vector<expand::Note> notes;
  std::string inputs = Inputs(
      "#[cfg(unix)] #[derive(Error)] struct U; "
      "#[derive(Error)] enum V { #[cfg_attr(test, error(\"t\"))] A } "
      "#[cfg(windows)] struct NotDerived; "
      "#[derive(Error)] struct Kept; "
      "fn f() { #[derive(Debug, Error)] struct Local; } "
      "m! { #[cfg_attr(all(), derive(Error))] struct Made; }",
      {}, &notes);
  EXPECT_EQ(inputs, "// Kept\nstruct Kept;\n");
  std::vector<std::string> texts;
  for (const expand::Note& n : notes) texts.push_back((n.error ? "error: " : "note: ") + n.text);
  const std::vector<std::string> kExpected = {
      "error: cannot evaluate the cfg predicate `unix`: rustc sets `unix` for the target or the "
      "build (give its value with --cfg, or rustc's with --target-cfg); `U` is not expanded",
      "error: cannot evaluate the cfg predicate `test`: rustc sets `test` for the target or the "
      "build (give its value with --cfg, or rustc's with --target-cfg); `V` is not expanded",
      "note: skipped this derive inside `fn f`: the tool expands the items at the top level of "
      "the file and of its inline modules",
      "note: skipped this derive inside `m!`: the tool expands the items at the top level of "
      "the file and of its inline modules",
  };
  EXPECT_EQ(texts, kExpected);
}

}  // namespace
}  // namespace torvane::testing
