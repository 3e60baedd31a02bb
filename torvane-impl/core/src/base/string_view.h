// A view of characters that someone else owns: the engine's string view.
#pragma once

#include <cstddef>  // size_t
#include <cstring>  // memcmp, memchr

#include "base/inline.h"

namespace torvane::base {

class StringView {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  TORVANE_INLINE constexpr StringView() {}
  TORVANE_INLINE constexpr StringView(const char* data, size_t size) : data_(data), size_(size) {}
  TORVANE_INLINE constexpr StringView(const char* text)  // NOLINT: implicit like a literal
      : data_(text), size_(Length(text)) {}
  // Any owner of contiguous characters with `data()` and `size()`: the engine's String,
  // and standard strings where tests and tools call the engine.
  template <typename S,
            typename = decltype(static_cast<const char*>(static_cast<const S*>(nullptr)->data()))>
  TORVANE_INLINE constexpr StringView(const S& text)  // NOLINT: implicit like a string
      : data_(text.data()), size_(text.size()) {}

  // Standard strings and views (types with `traits_type`) from this one, for tests and
  // tools that hold the engine's text in them.
  template <typename S, typename = typename S::traits_type,
            typename = decltype(S(static_cast<const char*>(nullptr), size_t()))>
  operator S() const {  // NOLINT: implicit like a string
    return S(data_, size_);
  }

  TORVANE_INLINE constexpr const char* data() const { return data_; }
  TORVANE_INLINE constexpr size_t size() const { return size_; }
  TORVANE_INLINE constexpr bool empty() const { return size_ == 0; }
  TORVANE_INLINE constexpr const char& operator[](size_t i) const { return data_[i]; }
  TORVANE_INLINE constexpr const char* begin() const { return data_; }
  TORVANE_INLINE constexpr const char* end() const { return data_ + size_; }
  TORVANE_INLINE constexpr char back() const { return data_[size_ - 1]; }

  TORVANE_INLINE void remove_prefix(size_t n) {
    data_ += n;
    size_ -= n;
  }

  // The characters from `pos` on, at most `n` of them; `pos` must not pass the end.
  TORVANE_INLINE StringView substr(size_t pos, size_t n = npos) const {
    size_t rest = size_ - pos;
    return StringView(data_ + pos, n < rest ? n : rest);
  }

  size_t find(char c, size_t pos = 0) const {
    if (pos >= size_) return npos;
    const void* hit = std::memchr(data_ + pos, c, size_ - pos);
    return hit == nullptr ? npos : static_cast<size_t>(static_cast<const char*>(hit) - data_);
  }
  size_t find(StringView s, size_t pos = 0) const {
    if (s.size_ > size_) return npos;
    for (size_t i = pos; i + s.size_ <= size_; ++i) {
      if (s.size_ == 0 || std::memcmp(data_ + i, s.data_, s.size_) == 0) return i;
    }
    return npos;
  }
  size_t find_first_not_of(StringView set, size_t pos = 0) const {
    for (size_t i = pos; i < size_; ++i) {
      if (set.find(data_[i]) == npos) return i;
    }
    return npos;
  }

 private:
  TORVANE_INLINE static constexpr size_t Length(const char* text) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_strlen(text);
#else
    size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
#endif
  }

  const char* data_ = nullptr;
  size_t size_ = 0;
};

TORVANE_INLINE bool operator==(StringView a, StringView b) {
  return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}
TORVANE_INLINE bool operator!=(StringView a, StringView b) { return !(a == b); }

}  // namespace torvane::base
