#include "base/arena.h"

#include <cstddef>  // std::max_align_t
#include <cstdlib>  // std::malloc, std::free
#include <cstring>  // std::memcpy
#include <new>      // std::bad_alloc
#if defined(_MSC_VER) && !defined(__clang__)
// The compiler's intrinsic, as <intrin.h> declares it; that header would bring in the
// vector intrinsics and the C library's allocation headers.
extern "C" void* _InterlockedExchangePointer(void* volatile* target, void* value);
#pragma intrinsic(_InterlockedExchangePointer)
#endif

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
constexpr size_t kAlign = alignof(std::max_align_t);
// How many chunks the process keeps for its next arenas.
constexpr size_t kKeptChunks = 4;
thread_local Arena* current_arena = nullptr;

// The chunks of arenas gone, for the next: expansions follow one another and need about
// the same room, so they then make no heap call for it and touch no new pages (a heap
// would return a freed chunk at its top to the system, to map it again). An arena takes
// the whole list when it first needs a chunk and puts back what it keeps when it ends;
// arenas alive at the same time on other threads, or nested, find it empty meanwhile.
// One list for the process, not one per thread, and a plain pointer: a host that runs
// each expansion on a thread of its own would strand a thread's chunks when it ends, and
// an object with a destructor would tie the library to the threads or the exit of a host
// that unloads it. What the list holds at exit goes with the process.
Arena::Chunk* spare_chunks = nullptr;

// Swaps the list of spare chunks for `chunks`.
Arena::Chunk* ExchangeSpareChunks(Arena::Chunk* chunks) {
#if defined(_MSC_VER) && !defined(__clang__)
  return static_cast<Arena::Chunk*>(
      _InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&spare_chunks), chunks));
#else
  return __atomic_exchange_n(&spare_chunks, chunks, __ATOMIC_ACQ_REL);
#endif
}
}  // namespace

#ifdef TORVANE_DEBUG_CHECKS
namespace {
// The numbers of the arenas alive on this thread, for the vectors' check that their
// storage still is; an arena made while every place is taken goes untracked.
constexpr size_t kTracked = 64;
thread_local uint32_t live_numbers[kTracked];
thread_local size_t live_count = 0;
thread_local uint32_t last_number = 0;

void ForgetNumber(uint32_t number) {
  for (size_t i = 0; i < live_count; ++i) {
    if (live_numbers[i] == number) {
      live_numbers[i] = live_numbers[--live_count];
      return;
    }
  }
}
}  // namespace

Arena::Arena() {
  if (live_count < kTracked) live_numbers[live_count++] = number_ = ++last_number;
}

uint32_t CurrentArenaNumber() { return current_arena == nullptr ? 0 : current_arena->number_; }

bool ArenaAlive(uint32_t number) {
  if (number == 0) return true;
  for (size_t i = 0; i < live_count; ++i) {
    if (live_numbers[i] == number) return true;
  }
  return false;
}
#endif

void Arena::FreeChunks(Chunk* chunk) {
  while (chunk != nullptr) {
    Chunk* next = chunk->next;
    std::free(chunk);
    chunk = next;
  }
}

Arena::~Arena() {
  FreeChunks(large_);
  // Up to kKeptChunks chunks become the spares: those it used, on top, as they are still
  // in the cache, then those it took and did not use. The rest are freed, and so are
  // spares that another arena put back meanwhile.
  size_t used = 0;
  for (Chunk* c = head_; c != nullptr && used < kKeptChunks; c = c->next) ++used;
  Chunk* kept = nullptr;
  for (size_t count = 0; count < kKeptChunks && (head_ != nullptr || spare_ != nullptr); ++count) {
    Chunk*& from = spare_ != nullptr && count < kKeptChunks - used ? spare_ : head_;
    Chunk* chunk = from;
    from = chunk->next;
    chunk->next = kept;
    kept = chunk;
  }
  FreeChunks(head_);
  FreeChunks(spare_);
  FreeChunks(ExchangeSpareChunks(kept));
#ifdef TORVANE_DEBUG_CHECKS
  ForgetNumber(number_);
#endif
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
  if (!large && head_ == nullptr) spare_ = ExchangeSpareChunks(nullptr);
  Chunk* chunk = large ? nullptr : spare_;
  if (chunk != nullptr) {
    spare_ = chunk->next;
  } else {
    chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + chunk_size));
    if (chunk == nullptr) throw std::bad_alloc();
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
  TORVANE_CHECK(current_arena != nullptr);
  return *current_arena;
}

ArenaScope::ArenaScope(Arena& arena) : previous_(current_arena) { current_arena = &arena; }
ArenaScope::~ArenaScope() { current_arena = previous_; }

}  // namespace torvane::base
