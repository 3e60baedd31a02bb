// What the C ABI answers for one decoded input, apart from the C ABI itself so that the
// tests can drive it.
#pragma once

#include "derive/expand.h"
#include "token/token.h"

namespace torvane::entry {

// Expands a parsed input: `Derivation::Expand`, or a stand-in that tests give.
using Expander = token::TokenStream (*)(derive::Derivation& derivation);

// The answer for `input`. An internal error or an allocation failure after the item
// parsed is answered with its message and the item's placeholder implementations, so that
// the crate reports nothing further; one while parsing propagates, as there is no item to
// name.
token::TokenStream Answer(const token::TokenStream& input, Expander expand);

}  // namespace torvane::entry
