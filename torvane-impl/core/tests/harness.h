// Runs the real expansion on Rust source text: the generated tokens as canonical text,
// or the compile errors as "message @ line:col-line:col" lines.
#pragma once

#include <string>       // std::string
#include <string_view>  // std::string_view

#include "base/arena.h"
#include "derive/expand.h"
#include "lex/lex.h"
#include "token/print.h"

namespace torvane::testing {

struct Expansion {
  std::string text;    // the generated tokens, empty when the expansion failed
  std::string errors;  // one line per message, empty on success
};

inline std::string FormatErrors(const lex::Lexed& lexed, const error::Error& e) {
  std::string out;
  for (const error::Message& m : e.messages()) {
    if (!out.empty()) out += '\n';
    out += std::string(m.text) + " @ " + lex::FormatRange(lexed, m.first, m.last);
  }
  return out;
}

inline Expansion Expand(std::string_view source, bool provide = false) {
  base::Arena arena;
  base::ArenaScope scope(arena);
  lex::Lexed lexed = lex::Lex(source);
  if (lexed.error) return {"", "lex: " + FormatErrors(lexed, *lexed.error)};
  derive::Options options;
  options.provide = provide;
  auto result = derive::TryDeriveError(lexed.tokens, options);
  if (!result.ok()) return {"", FormatErrors(lexed, result.error())};
  return {token::Print(result.value()), ""};
}

// The whole answer, fallback included, as canonical text.
inline std::string ExpandAll(std::string_view source) {
  base::Arena arena;
  base::ArenaScope scope(arena);
  lex::Lexed lexed = lex::Lex(source);
  if (lexed.error) return "lex: " + FormatErrors(lexed, *lexed.error);
  return token::Print(derive::DeriveError(lexed.tokens, derive::Options{}));
}

}  // namespace torvane::testing
