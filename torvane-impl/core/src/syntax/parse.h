// The parser's entry points, for derive inputs and types: accepts every struct, enum and
// union item rustc accepts, and reports anything else as a compile error. The files of
// the parser share their internals through parse_detail.h.
#pragma once

#include "error/error.h"
#include "syntax/cursor.h"
#include "syntax/tree.h"

namespace torvane::syntax {

// Parses the whole stream of `tree` as one derive input; trailing tokens are an error.
error::Result<DeriveInput> ParseDeriveInput(Tree& tree);

// Parses one type at the cursor, advancing it past the type. Not used by the product
// (types parse inside the derive input): for tests.
error::Result<TypeId> ParseType(Tree& tree, Cursor& cursor);

// Steps over one expression without building it, as a discriminant is: the cursor stops
// at the `,` that ends it (outside any group, generic arguments or closure parameters) or
// at the end. Fails on an empty expression or a type it cannot parse (after `as` or a
// closure's `->`). `tree` is a scratch tree over the cursor's tokens, for those types.
error::Status SkipExpression(Tree& tree, Cursor& cursor);

}  // namespace torvane::syntax
