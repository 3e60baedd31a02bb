// Format strings of display attributes: placeholders that name fields become named
// arguments bound to those fields.
#pragma once

#include "base/string.h"
#include "base/string_view.h"
#include "base/vector.h"

#include "derive/ast.h"

namespace torvane::derive {

// The names the user's own arguments bind with `name = value` at the top level; a raw
// identifier keeps its `r#`.
struct FmtArguments {
  base::Vector<base::String> named;
  bool contains(base::StringView name) const;
};

// The names that `name = value` arguments of `args` bind: found exactly by stepping over
// each argument expression, or, for a list the scanner cannot step over, as every
// `, name =` (not `==`) at the top level.
FmtArguments explicit_named_args(const token::TokenStream& args);

// Rewrites `{field}`, `{0}` and `{field:spec}` placeholders into named arguments bound
// to the fields (`{0}` becomes `{_0}` with `_0 = _0`), records the trait each field is
// formatted with, and routes bare `{field}` through the display adapter. A malformed
// placeholder leaves the format and arguments as written for the compiler to judge.
void expand_shorthand(Display& display, const base::Vector<Field>& fields);

}  // namespace torvane::derive
