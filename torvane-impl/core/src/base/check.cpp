#include "base/check.h"

namespace torvane::base {

void CheckFailed(const char* condition, const char* file, int line) {
  throw InternalError{condition, file, line};
}

}  // namespace torvane::base
