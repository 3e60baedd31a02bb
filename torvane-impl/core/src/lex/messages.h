// The lexer's messages as named constants, and the filling in of their `{}` detail.
#pragma once

#include <cstddef>  // size_t
#include "base/string_view.h"

namespace torvane::lex::msg {

#define TORVANE_REGISTRY "lex/messages.def"
#include "error/registry.inc"
#undef TORVANE_REGISTRY

// `message` with its `{}` replaced by `detail`, in the current arena.
base::StringView Fill(base::StringView message, base::StringView detail);

}  // namespace torvane::lex::msg

namespace torvane::lex {

// Why some text is not valid Rust tokens: a message and the byte range it is about.
struct Problem {
  base::StringView message;
  size_t lo = 0;
  size_t hi = 0;
};

}  // namespace torvane::lex
