// The `Display` implementation: a format string written with `write!`, or forwarding to
// the one field of a transparent struct or variant; an enum's is a `match` over its
// variants.
#pragma once

#include "derive/ast.h"
#include "token/builder.h"

namespace torvane::derive {

struct SplitGenerics;

// `fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result`.
void FmtSignature(token::Builder& out);

// The struct's `Display` implementation, or nothing when it has no display of its own.
void StructDisplayImpl(const Struct& s, const SplitGenerics& g, token::Builder& out);
// The enum's `Display` implementation, one arm per variant.
void EnumDisplayImpl(const Enum& e, const SplitGenerics& g, token::Builder& out);

}  // namespace torvane::derive
