// Bridge buffer -> decoder -> expansion -> encoder. Any bytes must decode or fail
// cleanly, and expanding a decoded input twice must encode to identical bytes.
#include <cstddef>           // size_t
#include <cstdint>           // uint8_t
#include <initializer_list>  // for over a braced list
#include <vector>            // std::vector

#include "base/arena.h"
#include "derive/expand.h"
#include "std_interop.h"
#include "wire/wire.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return -1;
  torvane::base::Arena arena;
  torvane::base::ArenaScope scope(arena);
  auto decoded = torvane::wire::Decode(data, size);
  if (!decoded.ok()) return 0;
  std::vector<uint8_t> first = torvane::testing::ToStd(
      torvane::wire::Encode(torvane::derive::DeriveError(decoded.value())));
  std::vector<uint8_t> second = torvane::testing::ToStd(
      torvane::wire::Encode(torvane::derive::DeriveError(decoded.value())));
  if (first != second) __builtin_trap();
  return 0;
}
