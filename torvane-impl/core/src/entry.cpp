// The C ABI: decode the bridge buffer, expand, encode the answer. Every exception,
// allocation failure included, stops here and becomes a compile error naming the derive.
#include "entry.h"

#include <cstdlib>  // std::malloc, std::free
#include <cstring>  // std::memcpy
#include <new>      // std::bad_alloc

#include "base/arena.h"
#include "base/check.h"
#include "error/messages.h"
#include "torvane/torvane.h"
#include "wire/wire.h"

namespace torvane::entry {

token::TokenStream Answer(const token::TokenStream& input, Expander expand) {
  derive::Derivation derivation(input);
  if (!derivation.parsed()) return derivation.Expand();
  try {
    return expand(derivation);
  } catch (const base::InternalError& e) {
    return derivation.Fallback(error::FromInternalError(e));
  } catch (const std::bad_alloc&) {
    // What failed was most likely one large block; the placeholders need little.
    return derivation.Fallback(error::Error(error::msg::InternalError, token::kCallSite));
  }
}

}  // namespace torvane::entry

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

void Expand(const uint8_t* input, size_t input_len, uint8_t** out, size_t* out_len) {
  torvane::base::Arena arena;
  torvane::base::ArenaScope scope(arena);
  auto tokens = torvane::wire::Decode(input, input_len);
  TokenStream answer;
  if (tokens.ok()) {
    answer = torvane::entry::Answer(tokens.value(),
                                    [](torvane::derive::Derivation& d) { return d.Expand(); });
  } else {
    answer = tokens.error().ToTokens();
  }
  Hand(torvane::wire::Encode(answer), out, out_len);
}

// The last resort, for an internal error before the item parsed or while answering: the
// error alone, at the call site.
void InternalError(const torvane::base::InternalError* e, uint8_t** out, size_t* out_len) {
  try {
    torvane::base::Arena arena;
    torvane::base::ArenaScope scope(arena);
    torvane::error::Error error =
        e != nullptr
            ? torvane::error::FromInternalError(*e)
            : torvane::error::Error(torvane::error::msg::InternalError, torvane::token::kCallSite);
    Hand(torvane::wire::Encode(error.ToTokens()), out, out_len);
  } catch (...) {
    *out = nullptr;
    *out_len = 0;
  }
}

}  // namespace

extern "C" void torvane_derive_error(const uint8_t* input, size_t input_len, uint8_t** out,
                                     size_t* out_len) noexcept {
  *out = nullptr;
  *out_len = 0;
  try {
    Expand(input, input_len, out, out_len);
  } catch (const torvane::base::InternalError& e) {
    InternalError(&e, out, out_len);
  } catch (...) {
    InternalError(nullptr, out, out_len);
  }
}

extern "C" void torvane_free(uint8_t* buffer, size_t /*len*/) noexcept { std::free(buffer); }

// A registered message is a string literal, so its text ends in a NUL.
extern "C" const char* torvane_internal_error_message() noexcept {
  return torvane::error::msg::InternalError.data();
}
