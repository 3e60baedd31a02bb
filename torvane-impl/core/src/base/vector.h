// A growable array: the engine's vector. Iterators are plain pointers. Elements that are
// trivially copyable move by memcpy and need no destructor calls, which keeps the
// common cases (tokens, indices, bytes) flat loops even without an optimiser. While an
// expansion runs, element storage comes from its arena (see arena.h), which costs a few
// instructions instead of a heap call and is freed all at once after the expansion: a
// vector must not outlive the arena that was current when it grew. Builds with
// TORVANE_DEBUG_CHECKS check element indices, the ends of an empty vector and that
// rule, as internal errors (see check.h).
#pragma once

#include <cstddef>           // size_t
#include <cstdint>           // uint32_t
#include <cstdlib>           // free
#include <cstring>           // memcpy, memmove, memset
#include <initializer_list>  // std::initializer_list
#include <new>               // placement new, std::bad_alloc

#include "base/check.h"
#include "base/inline.h"
#include "base/utility.h"

namespace torvane::base {

// `bytes` of storage aligned for any element: from the current arena (`*from_arena`
// set), else from the heap, for `std::free`.
void* AllocateStorage(size_t bytes, bool* from_arena);
// New storage of `bytes` holding the first `used` bytes of `old`, which it frees unless
// it is in an arena (`*in_arena`, which it sets for the new storage).
void* ReallocateStorage(void* old, size_t used, size_t bytes, bool* in_arena);
#ifdef TORVANE_DEBUG_CHECKS
// The number of the current arena, unique on its thread, and whether the arena of that
// number is still alive there; 0 stands for storage on the heap.
uint32_t CurrentArenaNumber();
bool ArenaAlive(uint32_t number);
#endif

template <typename T>
class Vector {
  // Evaluated in member bodies only, so that T may still be incomplete where a
  // Vector<T> member is declared.
  static constexpr bool Trivial() { return __is_trivially_copyable(T); }

 public:
  TORVANE_INLINE Vector() {}
  Vector(size_t count, const T& value) {
    reserve(count);
    if constexpr (Trivial()) {
      // The first copy, then doubling block copies: a few calls instead of a loop.
      if (count != 0) data_[0] = value;
      for (size_t done = 1; done < count; done *= 2) {
        size_t n = done < count - done ? done : count - done;
        std::memcpy(static_cast<void*>(data_ + done), data_, n * sizeof(T));
      }
    } else {
      for (size_t i = 0; i < count; ++i) Construct(data_ + i, value);
    }
    size_ = count;
  }
  Vector(const T* first, const T* last) { insert(end(), first, last); }
  Vector(std::initializer_list<T> items) { insert(end(), items.begin(), items.end()); }
  Vector(const Vector& other) { insert(end(), other.begin(), other.end()); }
  TORVANE_INLINE Vector(Vector&& other) noexcept
      : data_(other.data_),
        size_(other.size_),
        capacity_(other.capacity_),
        in_arena_(other.in_arena_) {
#ifdef TORVANE_DEBUG_CHECKS
    arena_ = other.arena_;
    other.arena_ = 0;
#endif
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  Vector& operator=(const Vector& other) {
    if (this != &other) {
      clear();
      insert(end(), other.begin(), other.end());
    }
    return *this;
  }
  Vector& operator=(Vector&& other) noexcept {
    if (this != &other) {
      clear();
      Release();
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      in_arena_ = other.in_arena_;
#ifdef TORVANE_DEBUG_CHECKS
      arena_ = other.arena_;
      other.arena_ = 0;
#endif
      other.data_ = nullptr;
      other.size_ = other.capacity_ = 0;
    }
    return *this;
  }
  TORVANE_INLINE ~Vector() {
    clear();
    Release();
  }

  TORVANE_INLINE size_t size() const { return size_; }
  TORVANE_INLINE bool empty() const { return size_ == 0; }
  TORVANE_INLINE T* data() {
    TORVANE_DCHECK(ArenaAlive(arena_));
    return data_;
  }
  TORVANE_INLINE const T* data() const {
    TORVANE_DCHECK(ArenaAlive(arena_));
    return data_;
  }
  TORVANE_INLINE T& operator[](size_t i) {
    TORVANE_DCHECK(i < size_);
    TORVANE_DCHECK(ArenaAlive(arena_));
    return data_[i];
  }
  TORVANE_INLINE const T& operator[](size_t i) const {
    TORVANE_DCHECK(i < size_);
    TORVANE_DCHECK(ArenaAlive(arena_));
    return data_[i];
  }
  TORVANE_INLINE T* begin() {
    TORVANE_DCHECK(ArenaAlive(arena_));
    return data_;
  }
  TORVANE_INLINE T* end() { return data_ + size_; }
  TORVANE_INLINE const T* begin() const {
    TORVANE_DCHECK(ArenaAlive(arena_));
    return data_;
  }
  TORVANE_INLINE const T* end() const { return data_ + size_; }
  TORVANE_INLINE T& front() {
    TORVANE_DCHECK(size_ != 0);
    TORVANE_DCHECK(ArenaAlive(arena_));
    return data_[0];
  }
  TORVANE_INLINE const T& front() const {
    TORVANE_DCHECK(size_ != 0);
    TORVANE_DCHECK(ArenaAlive(arena_));
    return data_[0];
  }
  TORVANE_INLINE T& back() {
    TORVANE_DCHECK(size_ != 0);
    TORVANE_DCHECK(ArenaAlive(arena_));
    return data_[size_ - 1];
  }
  TORVANE_INLINE const T& back() const {
    TORVANE_DCHECK(size_ != 0);
    TORVANE_DCHECK(ArenaAlive(arena_));
    return data_[size_ - 1];
  }

  void reserve(size_t n) {
    if (n > capacity_) Reallocate(n);
  }

  TORVANE_INLINE void clear() {
    if constexpr (!Trivial()) {
      for (size_t i = 0; i < size_; ++i) data_[i].~T();
    }
    size_ = 0;
  }

  // New elements are value-initialised. Growing past the capacity grows it as appending
  // does, so that repeated small resizes stay linear in all.
  void resize(size_t n) {
    TORVANE_DCHECK(ArenaAlive(arena_));
    if (n <= size_) {
      if constexpr (!Trivial()) {
        for (size_t i = n; i < size_; ++i) data_[i].~T();
      }
      size_ = n;
      return;
    }
    if (n > capacity_) Reallocate(Grown(n));
    if constexpr (__is_trivial(T)) {
      std::memset(static_cast<void*>(data_ + size_), 0, (n - size_) * sizeof(T));
    } else {
      for (size_t i = size_; i < n; ++i) new (data_ + i) T();
    }
    size_ = n;
  }

  TORVANE_INLINE void push_back(const T& value) {
    TORVANE_DCHECK(ArenaAlive(arena_));
    if (size_ == capacity_) return PushBackGrowing(value);
    Construct(data_ + size_, value);
    ++size_;
  }
  TORVANE_INLINE void push_back(T&& value) {
    if constexpr (Trivial()) {
      return push_back(static_cast<const T&>(value));
    }
    TORVANE_DCHECK(ArenaAlive(arena_));
    if (size_ == capacity_) {
      T moved(Move(value));
      Reallocate(Grown(size_ + 1));
      new (data_ + size_) T(Move(moved));
    } else {
      new (data_ + size_) T(Move(value));
    }
    ++size_;
  }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
      // No argument can lie in this vector: construct in place.
      TORVANE_DCHECK(ArenaAlive(arena_));
      if (size_ == capacity_) Reallocate(Grown(size_ + 1));
      new (data_ + size_) T();
      return data_[size_++];
    } else {
      T value(Forward<Args>(args)...);
      push_back(Move(value));
      return back();
    }
  }
  // Appends `n` elements that the caller writes before anything reads them (trivially
  // copyable elements only) and returns the first of them.
  TORVANE_INLINE T* grow_by(size_t n) {
    static_assert(Trivial(), "grow_by leaves elements unconstructed");
    TORVANE_DCHECK(ArenaAlive(arena_));
    if (capacity_ - size_ < n) Reallocate(Grown(size_ + n));
    T* first = data_ + size_;
    size_ += n;
    return first;
  }

  TORVANE_INLINE void pop_back() {
    TORVANE_DCHECK(size_ != 0);
    TORVANE_DCHECK(ArenaAlive(arena_));
    --size_;
    if constexpr (!Trivial()) data_[size_].~T();
  }

  // Inserts `value` before `pos` and returns where it now stands.
  T* insert(const T* pos, const T& value) {
    T copy(value);  // `value` may be an element of this vector
    return insert(pos, &copy, &copy + 1);
  }

  // Inserts the elements of [first, last), which must not lie in this vector, before `pos`.
  T* insert(const T* pos, const T* first, const T* last) {
    TORVANE_DCHECK(ArenaAlive(arena_));
    size_t at = static_cast<size_t>(pos - data_);
    TORVANE_DCHECK(at <= size_);
    size_t n = static_cast<size_t>(last - first);
    if (n == 0) return data_ + at;
    if (capacity_ - size_ < n) Reallocate(Grown(size_ + n));
    T* gap = data_ + at;
    size_t tail = size_ - at;
    if constexpr (Trivial()) {
      if (tail != 0) std::memmove(static_cast<void*>(gap + n), gap, tail * sizeof(T));
      std::memcpy(static_cast<void*>(gap), first, n * sizeof(T));
    } else {
      for (size_t i = tail; i > 0; --i) {
        new (gap + n + i - 1) T(Move(gap[i - 1]));
        gap[i - 1].~T();
      }
      for (size_t i = 0; i < n; ++i) new (gap + i) T(first[i]);
    }
    size_ += n;
    return gap;
  }

 private:
  // A copy of `value` at `at`: a plain assignment for trivially copyable elements, which
  // even an unoptimised build does without a call.
  TORVANE_INLINE static void Construct(T* at, const T& value) {
    if constexpr (Trivial()) {
      *at = value;
    } else {
      new (at) T(value);
    }
  }

  void PushBackGrowing(const T& value) {
    // `value` may be an element of this vector: copy it before the storage moves.
    T copy(value);
    Reallocate(Grown(size_ + 1));
    new (data_ + size_) T(Move(copy));
    ++size_;
  }

  size_t Grown(size_t min_capacity) const {
    if (min_capacity < size_ || min_capacity > static_cast<size_t>(-1) / 2 / sizeof(T)) {
      throw std::bad_alloc();
    }
    // At least 1 KiB at first, then four times as much: the engine builds many short-lived
    // token streams whose final size it cannot tell, and each regrowth copies them.
    constexpr size_t kMin = 1024 / sizeof(T) > 4 ? 1024 / sizeof(T) : 4;
    size_t capacity = capacity_ * 4 > kMin ? capacity_ * 4 : kMin;
    return capacity < min_capacity ? min_capacity : capacity;
  }

  void Reallocate(size_t capacity) {
    if (capacity > static_cast<size_t>(-1) / 2 / sizeof(T)) throw std::bad_alloc();
    if constexpr (Trivial()) {
      data_ = static_cast<T*>(
          ReallocateStorage(data_, size_ * sizeof(T), capacity * sizeof(T), &in_arena_));
    } else {
      bool in_arena = false;
      T* data = static_cast<T*>(AllocateStorage(capacity * sizeof(T), &in_arena));
      for (size_t i = 0; i < size_; ++i) {
        new (data + i) T(Move(data_[i]));
        data_[i].~T();
      }
      Release();
      data_ = data;
      in_arena_ = in_arena;
    }
    capacity_ = capacity;
#ifdef TORVANE_DEBUG_CHECKS
    arena_ = in_arena_ ? CurrentArenaNumber() : 0;
#endif
  }

  // Frees heap storage; the arena frees its own.
  TORVANE_INLINE void Release() {
    if (!in_arena_) std::free(static_cast<void*>(data_));
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool in_arena_ = false;
#ifdef TORVANE_DEBUG_CHECKS
  uint32_t arena_ = 0;  // the number of the arena holding the storage
#endif
};

}  // namespace torvane::base
