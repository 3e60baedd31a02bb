// Per-expansion storage for text the engine creates and for the elements of its vectors.
// Everything allocated here lives until the expansion that owns the arena returns;
// nothing is freed piecemeal.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // uint32_t
#include "base/string_view.h"

namespace torvane::base {

class Arena {
 public:
#ifdef TORVANE_DEBUG_CHECKS
  Arena();
#else
  Arena() = default;
#endif
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  // Copies `text` into the arena and returns a view of the copy.
  StringView Intern(StringView text);

  // `prefix` followed by `value` in decimal, such as `_12`.
  StringView InternDecimal(StringView prefix, uint32_t value);

  // The arena of the expansion running on this thread. Set by `ArenaScope`.
  static Arena& Current();

  // The size of a chunk, which blocks up to half of it share; larger blocks get a chunk
  // of their own.
  static constexpr size_t kChunkSize = 64 * 1024;

  // A block of storage (in arena.cpp).
  struct Chunk;

 private:
  friend void* AllocateStorage(size_t bytes, bool* from_arena);
#ifdef TORVANE_DEBUG_CHECKS
  friend uint32_t CurrentArenaNumber();
#endif

  // `size` bytes aligned for any element, for text or a vector's elements (none for
  // size 0).
  char* Allocate(size_t size);
  // Makes a new chunk current; or, for a block too large to share one, gives it a chunk
  // of its own, so that the current chunk stays in use.
  char* AllocateInNewChunk(size_t size);
  static void FreeChunks(Chunk* chunk);

  Chunk* head_ = nullptr;   // the current chunk first
  Chunk* large_ = nullptr;  // blocks too large to share a chunk
  Chunk* spare_ = nullptr;  // chunks taken from the process's spares, not yet used
  char* next_ = nullptr;    // the free part of the current chunk
  char* end_ = nullptr;
#ifdef TORVANE_DEBUG_CHECKS
  uint32_t number_ = 0;  // unique among this thread's arenas; 0 when not tracked
#endif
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
