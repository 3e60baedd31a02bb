// Internal invariants. A failed TORVANE_CHECK throws `InternalError`, which only the C ABI
// entry (and the test drivers) catch; it turns into a compile error naming the derive. Debug
// builds of the engine (without NDEBUG) record where it happened; others keep no text.
// TORVANE_DCHECK is a TORVANE_CHECK only where TORVANE_DEBUG_CHECKS is defined (the CMake Debug,
// sanitizer and fuzz builds): the preconditions of the vocabulary types (an element
// index, an empty vector's last element, the ok side of a result, a token's kind), which
// the hot loops meet too often for the product to pay for them.
#pragma once

#include <cstddef>  // size_t

namespace torvane::base {

struct InternalError {
  const char* condition;  // null without a location
  const char* file;
  int line;
};

[[noreturn]] void CheckFailed(const char* condition, const char* file, int line);

// Writes "CHECK(condition) failed at dir/file:line" (the file's last two path components)
// into `buf`,
// truncated to `size` bytes with the terminating NUL; returns its length, 0 when the
// error has no location.
size_t FormatLocation(const InternalError& e, char* buf, size_t size);

}  // namespace torvane::base

#ifdef NDEBUG
#define TORVANE_CHECK(cond) \
  ((cond) ? static_cast<void>(0) : ::torvane::base::CheckFailed(nullptr, nullptr, 0))
#else
#define TORVANE_CHECK(cond) \
  ((cond) ? static_cast<void>(0) : ::torvane::base::CheckFailed(#cond, __FILE__, __LINE__))
#endif

#ifdef TORVANE_DEBUG_CHECKS
#define TORVANE_DCHECK(cond) TORVANE_CHECK(cond)
#else
#define TORVANE_DCHECK(cond) static_cast<void>(0)
#endif
