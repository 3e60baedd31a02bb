// The fixed messages as named constants.
#pragma once

#include "base/string_view.h"

namespace torvane::error::msg {

#define TORVANE_REGISTRY "error/messages.def"
#include "error/registry.inc"
#undef TORVANE_REGISTRY

}  // namespace torvane::error::msg
