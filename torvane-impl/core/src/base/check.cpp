/*
 * Turns a failed invariant into a thrown InternalError and renders its recorded location as one
 * bounded line of text.
 */
#include "base/check.h"

#include <cstdio>  // std::snprintf

namespace torvane::base {

void CheckFailed(const char* condition, const char* file, int line) {
  throw InternalError{condition, file, line};
}

size_t FormatLocation(const InternalError& e, char* buf, size_t size) {
  if (e.condition == nullptr || e.file == nullptr || size == 0) return 0;
  // The last two components, the layer and the file: `syntax/type.cpp`.
  const char* file = e.file;
  const char* last = nullptr;
  for (const char* p = e.file; *p != '\0'; ++p) {
    if (*p != '/' && *p != '\\') continue;
    // For `src/base/check.cpp` the first slash only sets `last`; the second moves `file` to
    // `base/check.cpp`.
    if (last != nullptr) file = last + 1;
    last = p;
  }
  int n = std::snprintf(buf, size, "CHECK(%s) failed at %s:%d", e.condition, file, e.line);
  if (n < 0) return 0;
  // snprintf returns the untruncated length, so a cut text reports `size - 1`.
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

}  // namespace torvane::base
