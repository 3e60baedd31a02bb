// Format strings of display attributes.
#pragma once

#include <vector>  // std::vector

#include "derive/ast.h"

namespace torvane::derive {

// Prepares a display for formatting against the fields it is rendered with: a format
// string with any brace goes through `write!`, which prints doubled braces as one.
void expand_shorthand(Display& display, const std::vector<Field>& fields);

}  // namespace torvane::derive
