/* One expansion through the engine's C ABI, answered by the output's length and its
   64-bit FNV-1a hash. Linked into a program, or exported from a DLL (HASH_EXPORT) as a
   stand-in for the proc macro that rustc loads. */
#include <stddef.h>
#include <stdint.h>

#include "torvane/torvane.h"

#ifndef HASH_EXPORT
#define HASH_EXPORT
#endif

HASH_EXPORT uint64_t hash_expand(const uint8_t* in, size_t len, size_t* out_len) {
  uint8_t* out = NULL;
  torvane_derive_error(in, len, &out, out_len);
  uint64_t hash = 1469598103934665603ULL;
  for (size_t i = 0; out != NULL && i < *out_len; i++) {
    hash = (hash ^ out[i]) * 1099511628211ULL;
  }
  if (out == NULL) *out_len = (size_t)-1;
  torvane_free(out, *out_len);
  return hash;
}
