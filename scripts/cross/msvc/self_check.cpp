// Exceptions through the MSVC ABI's tables as clang-cl emits them, run by wine's
// vcruntime140: the engine's own internal error from a failed TORVANE_CHECK, and
// std::bad_alloc, each caught by type. 0 when both are.
#include <new>

#include "base/check.h"

extern "C" __declspec(dllexport) int self_check() {
  int missed = 3;
  try {
    TORVANE_CHECK(missed == 0);
  } catch (const torvane::base::InternalError&) {
    missed &= ~1;
  }
  try {
    throw std::bad_alloc();
  } catch (const std::exception&) {
    missed &= ~2;
  }
  return missed;
}
