/*
 * Owns one heap buffer of bytes that grows as text is appended. Appending asks Grow for room, and
 * Grow swaps the buffer for a larger one, so a view of the string made earlier dangles after it.
 * Throughout, size_ never exceeds capacity_, and a null buffer goes with both being zero.
 */
#include "base/string.h"

#include <cstring>  // memcpy
#include <new>      // operator new, std::bad_alloc

namespace torvane::base {

// Starts empty and takes `other`'s buffer as a move-assignment does.
String::String(String&& other) noexcept { *this = static_cast<String&&>(other); }

String& String::operator=(const String& other) {
  if (this != &other) assign(other);
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    ::operator delete(data_);
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  return *this;
}

String::~String() { ::operator delete(data_); }

void String::reserve(size_t n) {
  if (n > capacity_) Grow(n);
}

String& String::append(StringView text) {
  size_t n = text.size();
  if (n == 0) return *this;
  // The subtraction cannot wrap, as size_ is at most capacity_; if size_ + n wraps, Grow sees a
  // minimum below size_ and throws.
  if (capacity_ - size_ < n) Grow(size_ + n);
  std::memcpy(data_ + size_, text.data(), n);
  size_ += n;
  return *this;
}

void String::Grow(size_t min_capacity) {
  if (min_capacity < size_) throw std::bad_alloc();  // the size overflowed
  // Capacities go 16, 32, 64; asking for 100 at capacity 16 gives exactly 100.
  size_t capacity = capacity_ * 2 > 16 ? capacity_ * 2 : 16;
  if (capacity < min_capacity) capacity = min_capacity;
  auto* data = static_cast<char*>(::operator new(capacity));
  if (size_ != 0) std::memcpy(data, data_, size_);
  ::operator delete(data_);
  data_ = data;
  capacity_ = capacity;
}

String operator+(StringView a, StringView b) {
  String out;
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}

size_t WriteDecimal(uint64_t value, char* out) {
  char digits[20];
  size_t n = 0;
  // Runs once even for 0, giving `0`. Digits come out lowest first, so 120 is held as 0, 2, 1 and
  // reversed below.
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

String ToString(uint64_t value) {
  char digits[20];
  String out;
  out.append({digits, WriteDecimal(value, digits)});
  return out;
}

}  // namespace torvane::base
