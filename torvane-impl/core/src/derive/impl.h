// The generators: the implementations for a validated struct or enum. They cannot fail.
#pragma once

#include "derive/ast.h"

namespace torvane::derive {

token::TokenStream impl_struct(Struct input);
token::TokenStream impl_enum(Enum input);

}  // namespace torvane::derive
