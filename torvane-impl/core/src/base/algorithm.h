// Searches over pointer ranges, as flat loops.
#pragma once

namespace torvane::base {

// The first element in [first, last) equal to `value`, or `last`.
template <typename T, typename U>
T* Find(T* first, T* last, const U& value) {
  for (; first != last; ++first) {
    if (*first == value) return first;
  }
  return last;
}

// The first element in the sorted [first, last) that is not less than `value`, or `last`.
template <typename T, typename U>
T* LowerBound(T* first, T* last, const U& value) {
  auto count = last - first;
  while (count > 0) {
    auto half = count / 2;
    if (first[half] < value) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

}  // namespace torvane::base
