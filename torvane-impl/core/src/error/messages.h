// The fixed messages as named constants.
#pragma once

#include <string_view>  // std::string_view

namespace torvane::error::msg {

#define TORVANE_MESSAGE(name, text) inline constexpr std::string_view name = text;
#include "error/messages.def"
#undef TORVANE_MESSAGE

// Every message, for the coverage test.
inline constexpr std::string_view kAll[] = {
#define TORVANE_MESSAGE(name, text) text,
#include "error/messages.def"
#undef TORVANE_MESSAGE
};

}  // namespace torvane::error::msg
