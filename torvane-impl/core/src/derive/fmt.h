// Format strings of display attributes: placeholders that name fields become named
// arguments bound to those fields.
#pragma once

#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "derive/ast.h"

namespace torvane::derive {

// The names the user's own arguments bind with `name = value` at the top level; a raw
// identifier keeps its `r#`.
struct FmtArguments {
  std::vector<std::string> named;
  bool contains(std::string_view name) const;
};

// The names that `name = value` arguments of `args` bind: found exactly by stepping over
// each argument expression, or, for a list the scanner cannot step over, as every
// `, name =` (not `==`) at the top level.
FmtArguments explicit_named_args(const token::TokenStream& args);

// Rewrites `{field}`, `{0}` and `{field:spec}` placeholders into named arguments bound
// to the fields (`{0}` becomes `{_0}` with `_0 = _0`), records the trait each field is
// formatted with, and routes bare `{field}` through the display adapter. A malformed
// placeholder leaves the format and arguments as written for the compiler to judge.
void expand_shorthand(Display& display, const std::vector<Field>& fields);

}  // namespace torvane::derive
