// The generators: the implementations for a validated struct or enum. They cannot fail.
#pragma once

#include "derive/ast.h"

namespace torvane::derive {

// Room the generators reserve for their output: the implementations of a typical type
// fit, so that building them copies nothing on the way.
inline constexpr size_t kTypicalImplTokens = 1024;

token::TokenStream ImplStruct(Struct input);
token::TokenStream ImplEnum(Enum input);

}  // namespace torvane::derive
