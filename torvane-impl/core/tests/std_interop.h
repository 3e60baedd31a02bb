// The engine's strings next to the standard library's, for tests, benchmarks, fuzzers
// and tools: printing, comparison with standard string views and copies into standard
// vectors. Conversions between the string types themselves come with the engine's types.
#pragma once

#include <ostream>      // std::ostream
#include <string_view>  // std::string_view
#include <type_traits>  // std::enable_if_t, std::is_same_v
#include <vector>       // std::vector

#include "base/string.h"
#include "base/string_view.h"
#include "base/vector.h"

namespace torvane::base {

inline std::ostream& operator<<(std::ostream& os, StringView text) {
  return os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A view against exactly a standard view, which otherwise both the engine's comparison
// and the standard library's would match.
template <typename S, typename = std::enable_if_t<std::is_same_v<S, std::string_view>>>
bool operator==(StringView a, const S& b) {
  return a == StringView(b);
}

// An owned string against a standard view: exact in both operands, so that it also wins
// over libc++'s view comparison, whose first operand takes any conversion to a view.
inline bool operator==(const String& a, std::string_view b) {
  return StringView(a) == StringView(b);
}

}  // namespace torvane::base

namespace torvane::testing {

template <typename T>
std::vector<T> ToStd(const base::Vector<T>& v) {
  return std::vector<T>(v.begin(), v.end());
}

}  // namespace torvane::testing
