// The C ABI: decode the bridge buffer, expand, encode the answer. Every exception,
// allocation failure included, stops here and becomes a compile error naming the derive.
#include <cstdlib>  // std::malloc, std::free
#include <cstring>  // std::memcpy
#include <new>      // std::bad_alloc

#include "base/arena.h"
#include "base/check.h"
#include "derive/expand.h"
#include "torvane/torvane.h"
#include "wire/wire.h"

namespace {

using torvane::token::TokenStream;

// Hands a buffer over to the bridge in storage that torvane_free releases.
void Hand(const torvane::base::Vector<uint8_t>& bytes, uint8_t** out, size_t* out_len) {
  auto* copy = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (copy == nullptr) throw std::bad_alloc();
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  *out = copy;
  *out_len = bytes.size();
}

void Expand(const uint8_t* input, size_t input_len, uint32_t flags, uint8_t** out,
            size_t* out_len) {
  torvane::base::Arena arena;
  torvane::base::ArenaScope scope(arena);
  auto tokens = torvane::wire::Decode(input, input_len);
  TokenStream answer;
  if (tokens.ok()) {
    torvane::derive::Options options;
    options.provide = (flags & TORVANE_FLAG_PROVIDE) != 0;
    answer = torvane::derive::DeriveError(tokens.value(), options);
  } else {
    answer = tokens.error().ToTokens();
  }
  Hand(torvane::wire::Encode(answer), out, out_len);
}

// The last resort: a fixed answer built without the engine's allocator-heavy paths.
void InternalError(uint8_t** out, size_t* out_len) {
  try {
    torvane::base::Arena arena;
    torvane::base::ArenaScope scope(arena);
    torvane::error::Error e("internal error in #[derive(Error)]", torvane::token::kCallSite);
    Hand(torvane::wire::Encode(e.ToTokens()), out, out_len);
  } catch (...) {
    *out = nullptr;
    *out_len = 0;
  }
}

}  // namespace

extern "C" void torvane_derive_error(const uint8_t* input, size_t input_len, uint32_t flags,
                                     uint8_t** out, size_t* out_len) {
  *out = nullptr;
  *out_len = 0;
  try {
    Expand(input, input_len, flags, out, out_len);
  } catch (...) {
    InternalError(out, out_len);
  }
}

extern "C" void torvane_free(uint8_t* buffer, size_t /*len*/) { std::free(buffer); }
