// Internal invariants. A failed CHECK throws `InternalError`, which only the C ABI entry
// (and the test drivers) catch; it turns into a compile error naming the derive.
#pragma once

namespace torvane::base {

struct InternalError {
  const char* condition;
  const char* file;
  int line;
};

[[noreturn]] void CheckFailed(const char* condition, const char* file, int line);

}  // namespace torvane::base

#define CHECK(cond) \
  ((cond) ? static_cast<void>(0) : ::torvane::base::CheckFailed(#cond, __FILE__, __LINE__))
