// Move, forward, a pair and the length of an array: the few <utility> and <iterator>
// pieces the engine uses, without those headers.
#pragma once

#include <cstddef>  // size_t

#include "base/inline.h"

namespace torvane::base {

template <typename T>
struct RemoveReference {
  using Type = T;
};
template <typename T>
struct RemoveReference<T&> {
  using Type = T;
};
template <typename T>
struct RemoveReference<T&&> {
  using Type = T;
};

// Inlined even without an optimiser: the engine moves values on every fallible step.
template <typename T>
TORVANE_INLINE constexpr typename RemoveReference<T>::Type&& Move(T&& value) noexcept {
  return static_cast<typename RemoveReference<T>::Type&&>(value);
}

template <typename T>
TORVANE_INLINE constexpr T&& Forward(typename RemoveReference<T>::Type& value) noexcept {
  return static_cast<T&&>(value);
}

// Two values, compared member by member, first first.
template <typename A, typename B>
struct Pair {
  A first;
  B second;
};

template <typename A, typename B>
bool operator==(const Pair<A, B>& x, const Pair<A, B>& y) {
  return x.first == y.first && x.second == y.second;
}
template <typename A, typename B>
bool operator!=(const Pair<A, B>& x, const Pair<A, B>& y) {
  return !(x == y);
}
template <typename A, typename B>
bool operator<(const Pair<A, B>& x, const Pair<A, B>& y) {
  return x.first < y.first || (!(y.first < x.first) && x.second < y.second);
}

template <typename T, size_t N>
TORVANE_INLINE constexpr size_t Size(const T (&)[N]) noexcept {
  return N;
}

}  // namespace torvane::base
