#include "base/arena.h"

#include <cstdlib>  // std::malloc, std::free
#include <cstring>  // std::memcpy
#include <new>      // std::bad_alloc

#include "base/check.h"
#include "base/string.h"

namespace torvane::base {

struct Arena::Chunk {
  Chunk* next;
  char* Data() { return reinterpret_cast<char*>(this + 1); }
};

namespace {
constexpr size_t kChunkSize = 16 * 1024;
thread_local Arena* current_arena = nullptr;
}  // namespace

Arena::~Arena() {
  while (head_ != nullptr) {
    Chunk* next = head_->next;
    std::free(head_);
    head_ = next;
  }
}

char* Arena::Allocate(size_t size) {
  if (size == 0) return nullptr;
  if (capacity_ - used_ < size) {
    size_t chunk_size = size > kChunkSize ? size : kChunkSize;
    auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + chunk_size));
    if (chunk == nullptr) throw std::bad_alloc();
    chunk->next = head_;
    head_ = chunk;
    used_ = 0;
    capacity_ = chunk_size;
  }
  char* out = head_->Data() + used_;
  used_ += size;
  return out;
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

Arena& Arena::Current() {
  CHECK(current_arena != nullptr);
  return *current_arena;
}

ArenaScope::ArenaScope(Arena& arena) : previous_(current_arena) { current_arena = &arena; }
ArenaScope::~ArenaScope() { current_arena = previous_; }

}  // namespace torvane::base
