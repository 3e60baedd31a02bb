// The generators: the implementations for a validated struct or enum. They cannot fail.
#pragma once

#include "derive/ast.h"
#include "derive/expand.h"

namespace torvane::derive {

token::TokenStream impl_struct(Struct input, const Options& options);
token::TokenStream impl_enum(Enum input, const Options& options);

}  // namespace torvane::derive
