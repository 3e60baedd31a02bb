// The syntax parser's messages as named constants (static text, as errors require).
#pragma once

#include <string_view>  // std::string_view

namespace torvane::syntax::msg {

#define TORVANE_SYNTAX_MESSAGE(name, text) inline constexpr std::string_view name = text;
#include "syntax/messages.def"
#undef TORVANE_SYNTAX_MESSAGE

// Every message, for the coverage test.
inline constexpr std::string_view kAll[] = {
#define TORVANE_SYNTAX_MESSAGE(name, text) text,
#include "syntax/messages.def"
#undef TORVANE_SYNTAX_MESSAGE
};

}  // namespace torvane::syntax::msg
