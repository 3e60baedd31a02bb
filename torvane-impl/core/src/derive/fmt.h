// Format strings of display attributes: placeholders that name fields become named
// arguments bound to those fields.
#pragma once

#include "base/vector.h"

#include "derive/ast.h"
#include "derive/names.h"

namespace torvane::derive {

// The names the user's own arguments bind with `name = value` at the top level, by their
// text, as format strings name arguments: `r#type = …` binds `{type}`.
struct FmtArguments {
  NameIndex named;
};

// The names that `name = value` arguments of `args` bind: found exactly by stepping over
// each argument expression, or, for a list the scanner cannot step over, as every
// `, name =` (not `==`) at the top level.
FmtArguments ExplicitNamedArgs(const token::TokenStream& args);

// Rewrites `{field}`, `{0}` and `{field:spec}` placeholders into named arguments bound
// to the fields (`{0}` becomes `{_0}` with `_0 = _0`, a width or precision `1$` becomes
// `_1$`, one taken from a named field gets an argument too), records the trait each
// field is formatted with, and routes bare `{field}` through the display adapter. A name
// is its text, written raw or not: `{r#type}` becomes `{type}` and, like `{type}`, gets
// `r#type = r#type` for the field `r#type`. Each placeholder prints its own field unless
// the user's arguments bind its very name; `_N` takes more leading underscores where they
// bind that. The literal is rewritten in its own spelling: only the names change, and a
// literal whose text does not change stays the input token. A malformed placeholder, or
// a literal whose value rustc rejects, leaves the format and arguments as written for the
// compiler to judge. The generated bindings, and the `.field` and `.0` references of the
// arguments, resolve names as the fields' pattern bindings do: a macro's caller may write
// the literal or the arguments while the macro writes the fields, or the other way round.
void ExpandShorthand(Display& display, const base::Vector<Field>& fields);

}  // namespace torvane::derive
