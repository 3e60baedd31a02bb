#include "wire/ident_numbers.h"

#include <cstring>  // std::memcmp

namespace torvane::wire {

namespace {

// Slots tried for an identifier before it goes unnumbered: a bound on the work per
// identifier whatever the texts, since the hash reads only a few bytes of each.
constexpr uint32_t kMaxProbes = 8;

}  // namespace

IdentNumbers::IdentNumbers(size_t tokens) {
  // As many slots as tokens, a power of two: an answer's distinct identifiers are a
  // small share of its tokens (and one that finds no slot just goes unnumbered).
  uint32_t bits = 4;
  while ((size_t{1} << bits) < tokens && bits < 31) ++bits;
  slots_.resize(size_t{1} << bits);
  entries_.reserve(size_t{1} << (bits - 2));
  shift_ = 32 - bits;
  mask_ = (uint32_t{1} << bits) - 1;
}

uint32_t IdentNumbers::Seen(const token::Token& t) {
  // The length and the first, middle and last bytes, spread by a multiplicative hash:
  // a few reads whatever the length, where a loop over every byte would cost several
  // times as much unoptimised, and distinct for most names.
  const char* const text = t.text.data();
  const size_t n = t.text.size();
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  uint32_t key = static_cast<uint32_t>(n) ^ t.flag;
  if (n != 0) {
    key ^= static_cast<uint32_t>(s[0]) << 8 ^ static_cast<uint32_t>(s[n >> 1]) << 16 ^
           static_cast<uint32_t>(s[n - 1]) << 24;
  }
  const uint32_t hash = key * 0x9E3779B1u;
  uint32_t at = hash >> shift_;
  for (uint32_t probe = 0; probe < kMaxProbes; ++probe, at = (at + 1) & mask_) {
    const uint32_t slot = slots_[at];
    if (slot == 0) {
      slots_[at] = static_cast<uint32_t>(entries_.size()) + 1;
      entries_.push_back(Entry{text, n, hash, next_, t.flag});
      break;
    }
    const Entry& e = entries_[slot - 1];
    if (e.hash == hash && e.size == n && e.flag == t.flag &&
        (e.text == text || std::memcmp(e.text, text, n) == 0)) {
      return e.number;
    }
  }
  ++next_;
  return token::kNone;
}

}  // namespace torvane::wire
