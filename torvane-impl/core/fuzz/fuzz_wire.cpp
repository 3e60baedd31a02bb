// Bridge buffer -> decoder -> expansion -> encoder. Any bytes must decode or fail
// cleanly; expanding a decoded input twice must encode to identical bytes; and for an
// input rustc could have sent, the bridge must accept every answer and rebuild it.
#include <cstddef>  // size_t
#include <cstdint>  // uint8_t
#include <vector>   // std::vector

#include "base/arena.h"
#include "bridge_rules.h"
#include "derive/expand.h"
#include "std_interop.h"
#include "wire/wire.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return -1;
  torvane::base::Arena arena;
  torvane::base::ArenaScope scope(arena);
  auto decoded = torvane::wire::Decode(data, size);
  if (!decoded.ok()) return 0;
  const torvane::token::TokenStream& input = decoded.value();
  torvane::token::TokenStream answer = torvane::derive::DeriveError(input);
  std::vector<uint8_t> first = torvane::testing::ToStd(torvane::wire::Encode(answer));
  std::vector<uint8_t> second =
      torvane::testing::ToStd(torvane::wire::Encode(torvane::derive::DeriveError(input)));
  Require(first == second);
  if (torvane::fuzz::IsAcceptedInput(input)) {
    auto back =
        torvane::fuzz::DecodeOutput(first.data(), first.size(), torvane::fuzz::TablesOf(input));
    Require(back.has_value() && torvane::fuzz::SameAnswer(answer, *back));
  }
  return 0;
}
