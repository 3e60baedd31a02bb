// The syntax parser's messages as named constants (static text, as errors require).
#pragma once

#include "base/string_view.h"

namespace torvane::syntax::msg {

#define TORVANE_REGISTRY "syntax/messages.def"
#include "error/registry.inc"
#undef TORVANE_REGISTRY

}  // namespace torvane::syntax::msg
