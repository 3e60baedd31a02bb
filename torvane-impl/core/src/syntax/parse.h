// The parser of derive inputs and types: accepts every struct, enum and union item
// rustc accepts, and reports anything else as a compile error.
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

// For stepping over expressions without building them (the display argument scanner):
// an expression path (`a::b`, `::a`, `a::<T>::b`, `<T as Tr>::x`), where a `<` after a
// segment compares rather than opening generic arguments;
error::Status SkipExprPath(Tree& tree, Cursor& cursor);
// `::<...>` when the cursor is at `::` (else nothing);
error::Status SkipTurbofish(Tree& tree, Cursor& cursor);
// one type written without `+` bounds, as after `as` or a closure's `->`.
error::Status SkipTypeNoBounds(Tree& tree, Cursor& cursor);

}  // namespace torvane::syntax
