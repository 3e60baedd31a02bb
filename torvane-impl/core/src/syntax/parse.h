// The parser of derive inputs and types: accepts every struct, enum and union item
// rustc accepts, and reports anything else as a compile error.
#pragma once

#include "error/error.h"
#include "syntax/cursor.h"
#include "syntax/tree.h"

namespace torvane::syntax {

// Parses the whole stream of `tree` as one derive input; trailing tokens are an error.
error::Result<DeriveInput> ParseDeriveInput(Tree& tree);

// Parses one type at the cursor, advancing it past the type.
error::Result<TypeId> ParseType(Tree& tree, Cursor& cursor);

}  // namespace torvane::syntax
