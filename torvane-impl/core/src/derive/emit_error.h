// The error trait's implementation: `source` for an item with a source or a transparent
// one, `provide` for one with a backtrace; an enum's methods are a `match` over its
// variants.
#pragma once

#include "derive/ast.h"
#include "token/builder.h"

namespace torvane::derive {

struct SplitGenerics;

// The struct's error implementation, with the bounds its methods need.
void StructErrorImpl(const Struct& s, const SplitGenerics& g, token::Builder& out);
// The enum's error implementation, each method a `match` with one arm per variant.
void EnumErrorImpl(const Enum& e, const SplitGenerics& g, token::Builder& out);

}  // namespace torvane::derive
