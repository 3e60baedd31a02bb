#include "base/arena.h"

#include <cstddef>  // std::max_align_t
#include <cstdlib>  // std::malloc, std::free
#include <cstring>  // std::memcpy
#include <new>      // std::bad_alloc

#include "base/check.h"
#include "base/string.h"
#include "base/vector.h"

namespace torvane::base {

// Aligned as the heap aligns, so that the data after the header is too.
struct alignas(alignof(std::max_align_t)) Arena::Chunk {
  Chunk* next;
  char* Data() { return reinterpret_cast<char*>(this + 1); }
};

namespace {
// Enough for a typical expansion's vectors and text; blocks above half of it get chunks
// of their own.
constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kAlign = alignof(std::max_align_t);
// How many chunks a thread keeps for its next arenas.
constexpr size_t kKeptChunks = 4;
thread_local Arena* current_arena = nullptr;
}  // namespace

// The chunks of arenas gone on this thread, for the next: expansions follow one another
// and need about the same room, so they then make no heap call for it and touch no new
// pages (a heap would return a freed chunk at its top to the system, to map it again).
struct Arena::SpareChunks {
  Chunk* first = nullptr;
  size_t count = 0;
  // Full from now on, so that an arena still going after the thread's own objects (a
  // static one) frees its chunks itself.
  ~SpareChunks() {
    FreeChunks(first);
    first = nullptr;
    count = kKeptChunks;
  }
};

namespace {
thread_local Arena::SpareChunks spare_chunks;
}  // namespace

void Arena::FreeChunks(Chunk* chunk) {
  while (chunk != nullptr) {
    Chunk* next = chunk->next;
    std::free(chunk);
    chunk = next;
  }
}

Arena::~Arena() {
  FreeChunks(large_);
  SpareChunks& spare = spare_chunks;
  while (head_ != nullptr && spare.count < kKeptChunks) {
    Chunk* next = head_->next;
    head_->next = spare.first;
    spare.first = head_;
    ++spare.count;
    head_ = next;
  }
  FreeChunks(head_);
}

char* Arena::Allocate(size_t size) {
  if (size == 0) return nullptr;
  // Every block starts aligned, so that any element fits at the next one.
  size = (size + kAlign - 1) & ~(kAlign - 1);
  if (static_cast<size_t>(end_ - next_) < size) return AllocateInNewChunk(size);
  char* out = next_;
  next_ += size;
  return out;
}

char* Arena::AllocateInNewChunk(size_t size) {
  bool large = size > kChunkSize / 2;
  size_t chunk_size = large ? size : kChunkSize;
  SpareChunks& spare = spare_chunks;
  Chunk* chunk = spare.first;
  if (large || chunk == nullptr) {
    chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + chunk_size));
    if (chunk == nullptr) throw std::bad_alloc();
  } else {
    spare.first = chunk->next;
    --spare.count;
  }
  char* data = chunk->Data();
  if (large) {
    chunk->next = large_;
    large_ = chunk;
    return data;
  }
  chunk->next = head_;
  head_ = chunk;
  next_ = data + size;
  end_ = data + chunk_size;
  return data;
}

StringView Arena::Intern(StringView text) {
  if (text.empty()) return {};
  char* out = Allocate(text.size());
  std::memcpy(out, text.data(), text.size());
  return {out, text.size()};
}

StringView Arena::InternDecimal(StringView prefix, uint32_t value) {
  char buf[32];
  size_t n = prefix.size() < 16 ? prefix.size() : 16;
  std::memcpy(buf, prefix.data(), n);
  n += WriteDecimal(value, buf + n);
  return Intern({buf, n});
}

void* AllocateStorage(size_t bytes, bool* from_arena) {
  *from_arena = current_arena != nullptr;
  if (*from_arena) return current_arena->Allocate(bytes);
  void* block = std::malloc(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* ReallocateStorage(void* old, size_t used, size_t bytes, bool* in_arena) {
  bool was_in_arena = *in_arena;
  void* block = AllocateStorage(bytes, in_arena);
  if (used != 0) std::memcpy(block, old, used);
  if (!was_in_arena) std::free(old);
  return block;
}

Arena& Arena::Current() {
  CHECK(current_arena != nullptr);
  return *current_arena;
}

ArenaScope::ArenaScope(Arena& arena) : previous_(current_arena) { current_arena = &arena; }
ArenaScope::~ArenaScope() { current_arena = previous_; }

}  // namespace torvane::base
