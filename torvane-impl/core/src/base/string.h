// A growable, owned run of characters: the engine's string. Not NUL-terminated; a
// `StringView` of it is made wherever one is expected.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // uint64_t

#include "base/inline.h"
#include "base/string_view.h"

namespace torvane::base {

class String {
 public:
  String() = default;
  String(const char* text) : String(StringView(text)) {}  // NOLINT: implicit like a literal
  explicit String(StringView text) { append(text); }
  String(const String& other) : String(StringView(other)) {}
  String(String&& other) noexcept;
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  ~String();

  // Standard strings and views (types with `traits_type`) from this one, for tests and
  // tools.
  template <typename S, typename = typename S::traits_type,
            typename = decltype(S(static_cast<const char*>(nullptr), size_t()))>
  operator S() const {  // NOLINT: implicit like a string
    return S(data_, size_);
  }

  TORVANE_INLINE const char* data() const { return data_; }
  TORVANE_INLINE size_t size() const { return size_; }
  TORVANE_INLINE bool empty() const { return size_ == 0; }
  TORVANE_INLINE const char& operator[](size_t i) const { return data_[i]; }

  TORVANE_INLINE void clear() { size_ = 0; }
  void reserve(size_t n);
  TORVANE_INLINE void push_back(char c) {
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_++] = c;
  }
  String& append(StringView text);
  String& assign(StringView text) {
    clear();
    return append(text);
  }
  TORVANE_INLINE String& operator+=(char c) {
    push_back(c);
    return *this;
  }
  String& operator+=(StringView text) { return append(text); }

 private:
  void Grow(size_t min_capacity);

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

String operator+(StringView a, StringView b);

// `value` in decimal.
// Writes `value` in decimal to `out`, which has room for 20 digits; returns how many.
size_t WriteDecimal(uint64_t value, char* out);

String ToString(uint64_t value);

}  // namespace torvane::base
