/*
 * Decides cfg predicates in three values, so that a predicate depending on something only rustc
 * knows comes out as unknown instead of being guessed. The set of given values is filled first,
 * from single specs and feature lists, and is only read during evaluation. Evaluation recurses
 * over token ranges: `all`, `any` and `not` split their parentheses at top-level commas and
 * combine the results, while plain names and `name = "value"` pairs are looked up in the set. An
 * unknown result carries the innermost range that caused it and a reason, which callers can print
 * with the predicate's text.
 */
#include "expand/cfg.h"

namespace torvane::expand {
namespace {

using token::Kind;
using token::Range;
using token::TokenStream;

// The names rustc itself sets for the target and the build.
bool IsRustcName(std::string_view name) {
  static constexpr std::string_view kNames[] = {"unix",
                                                "windows",
                                                "debug_assertions",
                                                "overflow_checks",
                                                "panic",
                                                "proc_macro",
                                                "test",
                                                "doc",
                                                "doctest",
                                                "miri",
                                                "relocation_model",
                                                "fmt_debug",
                                                "ub_checks",
                                                "contract_checks",
                                                "sanitize"};
  // The prefixes cover whole families such as `target_os`; `sanitize` is one letter shorter than
  // the second prefix, so it needs its own entry in the list.
  if (name.substr(0, 7) == "target_" || name.substr(0, 9) == "sanitizer") return true;
  for (std::string_view known : kNames) {
    if (name == known) return true;
  }
  return false;
}

// The value of a plain string literal (`"linux"`), or false for any other literal.
bool StringValue(const token::Token& t, std::string_view* value) {
  // Escapes are not decoded here, so a literal with a backslash is refused rather than compared in
  // its raw spelling. The size check keeps a lone quote from counting as both ends.
  std::string_view text(t.text.data(), t.text.size());
  if (t.kind != Kind::Literal || t.lit_kind() != token::LitKind::Str || text.size() < 2 ||
      text.front() != '"' || text.back() != '"' || text.find('\\') != std::string_view::npos) {
    return false;
  }
  *value = text.substr(1, text.size() - 2);
  return true;
}

Evaluation Unknown(Range r, std::string why) {
  Evaluation e;
  e.truth = Truth::Unknown;
  e.unknown = r;
  e.why = std::move(why);
  return e;
}

Evaluation Known(bool truth) {
  Evaluation e;
  e.truth = truth ? Truth::True : Truth::False;
  return e;
}

// `all(...)` (`any` when `any`): false (true) as soon as one part is, else unknown when
// one part is, naming the first such.
Evaluation Combine(const CfgSet& cfg, const TokenStream& ts, Range inside, bool any) {
  // Its truth starts as True, which here means that no unknown part has been seen yet. A later
  // deciding part still wins: `any(unix, feature = "std")` is true with the feature set even if
  // `unix` is unknown. With no parts, `all()` is true and `any()` false.
  Evaluation unknown;
  for (Range part : CommaParts(ts, inside)) {
    Evaluation e = Evaluate(cfg, ts, part);
    if (e.truth == (any ? Truth::True : Truth::False)) return e;
    if (e.truth == Truth::Unknown && unknown.truth != Truth::Unknown) unknown = std::move(e);
  }
  return unknown.truth == Truth::Unknown ? unknown : Known(!any);
}

}  // namespace

// Stepping with `Next` jumps over whole groups, so `a, any(b, c),` gives two parts. A doubled
// comma gives an empty range, which `Evaluate` reports as malformed.
std::vector<Range> CommaParts(const TokenStream& ts, Range r) {
  std::vector<Range> parts;
  uint32_t begin = r.begin;
  for (uint32_t i = r.begin; i < r.end; i = token::Next(ts, i)) {
    if (ts[i].IsPunct(',')) {
      parts.push_back({begin, i});
      begin = i + 1;
    }
  }
  if (begin < r.end) parts.push_back({begin, r.end});
  return parts;
}

bool CfgSet::Add(std::string_view spec) {
  size_t eq = spec.find('=');
  std::string_view name = spec.substr(0, eq);
  bool ident = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (char c : name) {
    ident = ident && (c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= '0' && c <= '9'));
  }
  if (!ident) return false;
  if (eq == std::string_view::npos) {
    values_.push_back({std::string(name), {}, false});
    return true;
  }
  std::string_view value = spec.substr(eq + 1);
  // Without the size check a single `"` would pass as both the opening and the closing quote.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return false;
  values_.push_back({std::string(name), std::string(value.substr(1, value.size() - 2)), true});
  return true;
}

void CfgSet::AddFeatures(std::string_view list) {
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find_first_of(", ", begin);
    if (end == std::string_view::npos) end = list.size();
    if (end > begin) {
      values_.push_back({"feature", std::string(list.substr(begin, end - begin)), true});
    }
    // At the last word `end` is the list's size, so this moves past it and ends the loop. In `std,
    // derive` the space after the comma gives an empty word, which is skipped.
    begin = end + 1;
  }
}

Truth CfgSet::Holds(std::string_view name, const std::string_view* value) const {
  bool named = false;
  for (const Value& v : values_) {
    if (v.name != name) continue;
    named = true;
    // A bare name matches only an entry without a value, so `feature = "std"` does not make plain
    // `feature` true.
    if (value == nullptr ? !v.has_value : v.has_value && v.value == *value) return Truth::True;
  }
  // One given value settles the name: with `target_os="linux"` added, `target_os = "windows"` is
  // false, but with no `target_os` given it is unknown until `KnowTarget` is called.
  return named || target_known_ || !IsRustcName(name) ? Truth::False : Truth::Unknown;
}

std::string PredicateText(const TokenStream& ts, Range predicate) {
  std::string text;
  for (uint32_t i = predicate.begin; i < predicate.end; ++i) {
    const token::Token& t = ts[i];
    bool open = t.kind == Kind::Open;
    bool tight = text.empty() || t.kind == Kind::Close || t.IsPunct(',') ||
                 ts[i - 1].kind == Kind::Open || (open && ts[i - 1].kind == Kind::Ident);
    if (!tight) text += ' ';
    if (open || t.kind == Kind::Close) {
      text += t.kind == Kind::Open ? "(" : ")";
    } else {
      text.append(t.text.data(), t.text.size());
    }
  }
  return text;
}

Evaluation Evaluate(const CfgSet& cfg, const TokenStream& ts, Range p) {
  const char* kMalformed = "not a cfg predicate";
  if (p.empty() || ts[p.begin].kind != Kind::Ident) return Unknown(p, kMalformed);
  std::string_view name(ts[p.begin].text.data(), ts[p.begin].text.size());
  if (p.size() == 1) {
    if (ts[p.begin].IsIdent("true") || ts[p.begin].IsIdent("false")) return Known(name == "true");
    Truth t = cfg.Holds(name, nullptr);
    if (t != Truth::Unknown) return Known(t == Truth::True);
    return Unknown(p, "rustc sets `" + std::string(name) + "` for the target or the build");
  }
  const token::Token& second = ts[p.begin + 1];
  // The group must end the predicate, which makes `p.end - 1` its closing parenthesis. For
  // `not(a)` at tokens 0 to 3, `inside` is just token 2.
  if (second.IsOpen(token::Delim::Paren) && token::Next(ts, p.begin + 1) == p.end) {
    Range inside{p.begin + 2, p.end - 1};
    if (ts[p.begin].IsIdent("all")) return Combine(cfg, ts, inside, false);
    if (ts[p.begin].IsIdent("any")) return Combine(cfg, ts, inside, true);
    if (ts[p.begin].IsIdent("not")) {
      std::vector<Range> parts = CommaParts(ts, inside);
      if (parts.size() != 1) return Unknown(p, "`not` takes one predicate");
      Evaluation e = Evaluate(cfg, ts, parts[0]);
      // An unknown operand stays unknown when negated and keeps its own range and reason.
      if (e.truth != Truth::Unknown) e.truth = e.truth == Truth::True ? Truth::False : Truth::True;
      return e;
    }
    return Unknown(p, "the tool does not evaluate `" + std::string(name) + "(...)`");
  }
  std::string_view value;
  if (p.size() == 3 && second.IsPunct('=') && StringValue(ts[p.begin + 2], &value)) {
    Truth t = cfg.Holds(name, &value);
    if (t != Truth::Unknown) return Known(t == Truth::True);
    return Unknown(p, "rustc sets `" + std::string(name) + "` for the target");
  }
  return Unknown(p, kMalformed);
}

}  // namespace torvane::expand
