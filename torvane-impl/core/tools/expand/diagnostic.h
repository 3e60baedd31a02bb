// Compile errors shown as rustc shows them:
//
//   file.rs:2:1: error: union as errors are not supported
//     |
//   2 | pub union U {
//     | ^^^^^^^^^^^^^
//
// the line the span starts on, with carets under the span's extent on that line (to the
// end of the line when the span goes on).
#pragma once

#include <string>       // std::string
#include <string_view>  // std::string_view

#include "error/error.h"
#include "lex/lex.h"

namespace torvane::expand {

// Every message of `error`, whose spans index `lexed.spans` of `source`, as an `error`
// or with another `label` (`note`).
std::string RenderErrors(std::string_view file, std::string_view source, const lex::Lexed& lexed,
                         const error::Error& error, std::string_view label = "error");

}  // namespace torvane::expand
