// Steps over one Rust expression in a display attribute's argument list without building
// it: a table-driven state machine over token trees that finds the comma ending the
// argument, never one inside generic arguments, closure parameters or a group.
#pragma once

#include "error/error.h"
#include "syntax/cursor.h"
#include "syntax/tree.h"

namespace torvane::derive {

// On success the cursor stands after the expression: at the end or at the comma that
// ends the argument. `tree` is a scratch tree over the cursor's tokens, for the paths and
// types the scan parses.
error::Status scan_expr(syntax::Tree& tree, syntax::Cursor& cursor);

}  // namespace torvane::derive
