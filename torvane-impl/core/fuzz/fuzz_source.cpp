// Source text -> lexer -> expansion. Requires that expanding the same input twice gives
// byte-identical text, that the lexed stream survives the bridge's input buffer
// unchanged, and that the bridge accepts and rebuilds every answer to an input rustc
// could have sent.
// Inputs that do not lex only exercise the lexer and its error spans.
#include <cstddef>      // size_t
#include <cstdint>      // uint8_t
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "base/arena.h"
#include "bridge_rules.h"
#include "derive/expand.h"
#include "lex/lex.h"
#include "std_interop.h"
#include "token/print.h"
#include "wire/wire.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

bool SameToken(const torvane::token::Token& a, const torvane::token::Token& b) {
  return a.kind == b.kind && a.text == b.text && a.flag == b.flag && a.span == b.span &&
         a.slot == b.slot && a.partner == b.partner;
}

void CheckBridgeRoundTrip(const torvane::token::TokenStream& tokens) {
  auto buffer = torvane::wire::EncodeInput(tokens);
  auto decoded = torvane::wire::Decode(buffer.data(), buffer.size());
  Require(decoded.ok());
  const torvane::token::TokenStream& back = decoded.value();
  Require(back.size() == tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) Require(SameToken(tokens[i], back[i]));
  Require(torvane::token::Print(back) == torvane::token::Print(tokens));
}

void CheckExpansion(const torvane::token::TokenStream& tokens) {
  torvane::token::TokenStream answer = torvane::derive::DeriveError(tokens);
  std::string first = torvane::token::Print(answer);
  std::string second = torvane::token::Print(torvane::derive::DeriveError(tokens));
  Require(first == second);
  if (torvane::fuzz::IsAcceptedInput(tokens)) {
    auto buffer = torvane::wire::Encode(answer);
    auto back =
        torvane::fuzz::DecodeOutput(buffer.data(), buffer.size(), torvane::fuzz::TablesOf(tokens));
    Require(back.has_value() && torvane::fuzz::SameAnswer(answer, *back));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return -1;
  torvane::base::Arena arena;
  torvane::base::ArenaScope scope(arena);
  std::string_view source(reinterpret_cast<const char*>(data), size);
  torvane::lex::Lexed lexed = torvane::lex::Lex(source);
  if (lexed.error) {
    for (const torvane::error::Message& m : lexed.error->messages()) {
      Require(m.first < lexed.spans.size() && m.last < lexed.spans.size());
      Require(torvane::lex::FormatRange(lexed, m.first, m.last) != "?");
    }
    return 0;
  }
  CheckBridgeRoundTrip(lexed.tokens);
  CheckExpansion(lexed.tokens);
  return 0;
}
