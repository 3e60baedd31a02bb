// The `From` implementations: one for a struct, or for each variant, with a `#[from]`
// field, building the value from the source and filling its backtrace and location.
#pragma once

#include "derive/ast.h"
#include "token/builder.h"

namespace torvane::derive {

struct SplitGenerics;

// The struct's `From` implementation, when it has a from field.
void StructFromImpl(const Struct& s, const SplitGenerics& g, token::Builder& out);
// One `From` implementation for each variant with a from field.
void EnumFromImpls(const Enum& e, const SplitGenerics& g, token::Builder& out);

}  // namespace torvane::derive
