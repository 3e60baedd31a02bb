// The cfg values of one build, as rustc's `--cfg` and Cargo's features give them, and
// cfg predicates (`all`, `any`, `not`, `NAME`, `NAME = "VALUE"`, `true`, `false`)
// evaluated against them as rustc evaluates them, except where a predicate needs what
// only rustc knows: a name rustc sets for the target or the build (`unix`, `target_os`,
// `debug_assertions`, `test`, ...) that no given value speaks of.
#pragma once

#include <cstdint>      // uint8_t
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <utility>      // std::move
#include <vector>       // std::vector

#include "token/token.h"

namespace torvane::expand {

enum class Truth : uint8_t { False, True, Unknown };

class CfgSet {
 public:
  // `NAME` or `NAME="VALUE"`, as rustc's --cfg and `rustc --print cfg` write them; false
  // when `spec` is neither.
  bool Add(std::string_view spec);
  // Each feature of a comma- or space-separated list, as `feature="NAME"`.
  void AddFeatures(std::string_view list);
  // The values rustc sets for the build are all given: its names that are not set are
  // false, as any other name that is not set.
  void KnowTarget() { target_known_ = true; }

  // Whether `name`, with `value` when there is one, is set.
  Truth Holds(std::string_view name, const std::string_view* value) const;

 private:
  struct Value {
    std::string name;
    std::string value;
    bool has_value;
  };
  std::vector<Value> values_;
  bool target_known_ = false;
};

struct Evaluation {
  Truth truth = Truth::True;
  // When Unknown: the predicate that could not be evaluated, and why.
  token::Range unknown;
  std::string why;
};

// The comma-separated parts of `ts[r]` at its top level, without an empty last one.
std::vector<token::Range> CommaParts(const token::TokenStream& ts, token::Range r);

// The predicate `ts[predicate]` as written: `all(unix, feature = "std")`.
std::string PredicateText(const token::TokenStream& ts, token::Range predicate);

// The predicate `ts[predicate]`, the inside of `cfg(...)`.
Evaluation Evaluate(const CfgSet& cfg, const token::TokenStream& ts, token::Range predicate);

}  // namespace torvane::expand
