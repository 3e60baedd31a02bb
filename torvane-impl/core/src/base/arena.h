// Per-expansion storage for text the engine creates. Everything allocated here lives
// until the expansion that owns the arena returns; nothing is freed piecemeal.
#pragma once

#include <cstddef>      // size_t
#include <cstdint>      // uint32_t
#include "base/string_view.h"

namespace torvane::base {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  // Copies `text` into the arena and returns a view of the copy.
  StringView Intern(StringView text);

  // `prefix` followed by `value` in decimal, such as `_12`.
  StringView InternDecimal(StringView prefix, uint32_t value);

  // The arena of the expansion running on this thread. Set by `ArenaScope`.
  static Arena& Current();

 private:
  struct Chunk;
  // `size` bytes of text storage for the caller to fill (none for size 0).
  char* Allocate(size_t size);

  Chunk* head_ = nullptr;
  size_t used_ = 0;
  size_t capacity_ = 0;
};

// Makes an arena current for the lifetime of the scope, restoring the previous one after.
class ArenaScope {
 public:
  explicit ArenaScope(Arena& arena);
  ~ArenaScope();
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;

 private:
  Arena* previous_;
};

}  // namespace torvane::base
