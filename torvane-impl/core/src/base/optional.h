// A value or nothing: the engine's optional.
#pragma once

#include <new>  // placement new

#include "base/check.h"
#include "base/inline.h"
#include "base/utility.h"

namespace torvane::base {

struct NullOpt {
  // Requiring an int keeps an empty `{}` from converting to NullOpt.
  explicit constexpr NullOpt(int) {}
};
inline constexpr NullOpt nullopt{0};

template <typename T>
class Optional {
 public:
  TORVANE_INLINE Optional() {}
  TORVANE_INLINE Optional(NullOpt) {}  // NOLINT: implicit by design
  TORVANE_INLINE Optional(const T& value) : has_value_(true) { new (&value_) T(value); }   // NOLINT
  TORVANE_INLINE Optional(T&& value) : has_value_(true) { new (&value_) T(Move(value)); }  // NOLINT
  Optional(const Optional& other) : has_value_(other.has_value_) {
    if (has_value_) new (&value_) T(other.value_);
  }
  // The source keeps `has_value_` set and holds a moved-from T, which its own destructor still
  // destroys.
  Optional(Optional&& other) noexcept : has_value_(other.has_value_) {
    if (has_value_) new (&value_) T(Move(other.value_));
  }
  // Destroys the old value and constructs a new one, so T needs no assignment operator; the self
  // check keeps reset() from destroying the source.
  Optional& operator=(const Optional& other) {
    if (this != &other) {
      reset();
      if (other.has_value_) emplace(other.value_);
    }
    return *this;
  }
  Optional& operator=(Optional&& other) noexcept {
    if (this != &other) {
      reset();
      if (other.has_value_) emplace(Move(other.value_));
    }
    return *this;
  }
  TORVANE_INLINE ~Optional() { reset(); }

  TORVANE_INLINE bool has_value() const { return has_value_; }
  TORVANE_INLINE explicit operator bool() const { return has_value_; }
  // Unchecked, unlike value(): the caller must know a value is there, or this reads storage that
  // holds no T.
  TORVANE_INLINE T& operator*() { return value_; }
  TORVANE_INLINE const T& operator*() const { return value_; }
  TORVANE_INLINE T* operator->() { return &value_; }
  TORVANE_INLINE const T* operator->() const { return &value_; }
  T& value() {
    TORVANE_CHECK(has_value_);
    return value_;
  }
  const T& value() const {
    TORVANE_CHECK(has_value_);
    return value_;
  }
  T value_or(const T& fallback) const { return has_value_ ? value_ : fallback; }

  template <typename... Args>
  T& emplace(Args&&... args) {
    // Clears `has_value_` before the constructor runs, so one that throws leaves the optional
    // empty. The arguments are read after the old value is gone and must not refer to it.
    reset();
    new (&value_) T(Forward<Args>(args)...);
    has_value_ = true;
    return value_;
  }
  TORVANE_INLINE void reset() {
    if (has_value_) value_.~T();
    has_value_ = false;
  }

 private:
  // The union stops the compiler from constructing or destroying `value_` itself; `has_value_`
  // tells whether a T lives here.
  union {
    T value_;
  };
  bool has_value_ = false;
};

}  // namespace torvane::base
