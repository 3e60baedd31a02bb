// Token sequences (types, bounds) compared and found by their tokens, as the compiler
// compares them, instead of by printed text.
#pragma once

#include <cstdint>  // uint32_t
#include "base/hash_slots.h"
#include "base/vector.h"

#include "token/token.h"

namespace torvane::token {

// A run of tokens someone else owns.
struct Sequence {
  const Token* tokens = nullptr;
  uint32_t count = 0;
};
inline Sequence SequenceOf(const TokenStream& ts) {
  return {ts.data(), static_cast<uint32_t>(ts.size())};
}
inline Sequence SequenceOf(const TokenStream& ts, Range r) {
  return {ts.data() + r.begin, r.size()};
}

// The same tokens by kind, text and flag, spans aside; invisible groups are looked
// through, and a last punctuation's jointness does not count (nothing follows it).
bool SameTokens(Sequence a, Sequence b);

// Distinct sequences numbered in order of first insertion, each found in constant time
// however many there are. The sequences must outlive the index.
class SequenceIndex {
 public:
  // The number of the sequence equal to `s`; a new one, the next number, when there is
  // none (`inserted` tells which).
  uint32_t Insert(Sequence s, bool* inserted = nullptr);

 private:
  struct Key {
    Sequence sequence;
    uint32_t hash;
  };
  base::Vector<Key> keys_;
  base::HashSlots slots_;
};

}  // namespace torvane::token
