// The rules of use: where each helper attribute may stand and which combinations make
// sense. The first violation is returned; the model is not changed.
#pragma once

#include "derive/ast.h"
#include "error/error.h"

namespace torvane::derive {

error::Status Validate(const Input& input);

// Whether a type names a lifetime other than `'static` where a source cannot have one.
bool ContainsNonStaticLifetime(const syntax::Tree& tree, syntax::TypeId ty);

}  // namespace torvane::derive
