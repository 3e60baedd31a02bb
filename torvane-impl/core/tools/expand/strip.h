// What rustc does with `#[cfg]` and `#[cfg_attr]` before it hands an item to a derive:
// each `cfg_attr` whose predicate holds becomes its attributes, one whose predicate does
// not goes, and an item, variant, field or generic parameter under a `cfg` that does not
// hold goes. A `cfg` that holds goes from the item's own attributes and stays on its
// parts, as rustc leaves them.
#pragma once

#include <cstdint>  // uint32_t
#include <string>   // std::string

#include "expand/cfg.h"
#include "token/token.h"

namespace torvane::expand {

// A predicate that decides what the item is but could not be evaluated.
struct Undecided {
  token::Range predicate;
  std::string why;
};

struct Attributes {
  token::TokenStream tokens;  // the item's outer attributes, configured
  Truth present = Truth::True;
  uint32_t end = 0;     // index past the last attribute
  Undecided undecided;  // when `present` is Unknown
};

// The outer attributes that start at `ts[at]`, as the item they belong to sees them.
Attributes ConfigureAttributes(const CfgSet& cfg, const token::TokenStream& ts, uint32_t at);

// Appends the struct, enum or union `ts[item]` (from its visibility to its end) to `out`
// with its variants, fields and generic parameters configured; false, with the first
// predicate that could not be evaluated, when one decides a part.
bool ConfigureItem(const CfgSet& cfg, const token::TokenStream& ts, token::Range item,
                   token::TokenStream* out, Undecided* undecided);

}  // namespace torvane::expand
