// The slots of an open-addressing hash index whose entries its owner keeps, in insertion
// order, and the FNV-1a hash such indexes take.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // uint32_t
#include "base/inline.h"
#include "base/utility.h"
#include "base/vector.h"

namespace torvane::base {

// FNV-1a: start from kFnvBasis; for each byte, `hash = (hash ^ byte) * kFnvPrime`
// (written out in the loops, which an unoptimised build would not inline).
inline constexpr uint32_t kFnvBasis = 2166136261u;
inline constexpr uint32_t kFnvPrime = 16777619u;

// Each slot holds the index of an entry, or kFree. The slots are at most half full, so a
// probe (Start, then Next until a free slot) always ends.
class HashSlots {
 public:
  static constexpr uint32_t kFree = 0xFFFFFFFFu;

  TORVANE_INLINE HashSlots() {}
  TORVANE_INLINE HashSlots(HashSlots&& other) noexcept : slots_(Move(other.slots_)) {}
  TORVANE_INLINE ~HashSlots() {}

  TORVANE_INLINE bool empty() const { return slots_.empty(); }
  // The entry in `slot`, or kFree.
  TORVANE_INLINE uint32_t operator[](uint32_t slot) const { return slots_[slot] - 1; }
  // Where the probe for `hash` starts, and the slot it tries after `slot`.
  TORVANE_INLINE uint32_t Start(uint32_t hash) const {
    return hash & static_cast<uint32_t>(slots_.size() - 1);
  }
  TORVANE_INLINE uint32_t Next(uint32_t slot) const {
    return (slot + 1) & static_cast<uint32_t>(slots_.size() - 1);
  }
  // Puts entry `index` in the free `slot`.
  TORVANE_INLINE void Fill(uint32_t slot, uint32_t index) { slots_[slot] = index + 1; }

  // Whether `count` entries would leave the slots more than half full: then Grow, and
  // Place every entry there was again.
  TORVANE_INLINE bool Full(uint32_t count) const {
    return static_cast<size_t>(count) * 2 > slots_.size();
  }
  // Twice as many slots (16 at first), all free.
  void Grow() { slots_ = Vector<uint32_t>(slots_.empty() ? 16 : slots_.size() * 2, 0); }
  // Puts entry `index`, which no slot holds, in the first free slot the probe for `hash`
  // meets.
  void Place(uint32_t hash, uint32_t index) {
    uint32_t i = Start(hash);
    while (slots_[i] != 0) i = Next(i);
    Fill(i, index);
  }

 private:
  Vector<uint32_t> slots_;  // 1 + an entry's index, 0 for a free slot
};

}  // namespace torvane::base
