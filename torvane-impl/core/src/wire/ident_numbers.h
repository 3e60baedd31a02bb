// Numbers the distinct identifiers of an output buffer, so that a repeated one crosses
// as its number: the bridge then copies the identifier it made for the first record
// instead of making it again from text.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // uint32_t

#include "base/vector.h"
#include "token/token.h"

namespace torvane::wire {

class IdentNumbers {
 public:
  // Room for the identifiers among `tokens` tokens.
  explicit IdentNumbers(size_t tokens);

  // The number of identifier `t` (its text and rawness) when an earlier call numbered
  // it, else token::kNone after giving it the next number. Numbers count up from 0.
  uint32_t Seen(const token::Token& t);

 private:
  // A numbered identifier.
  struct Entry {
    const char* text;
    size_t size;
    uint32_t hash;
    uint32_t number;
    uint8_t flag;
  };
  // An open-addressing table of entries: 1 + an entry's index, or 0.
  base::Vector<uint32_t> slots_;
  base::Vector<Entry> entries_;
  uint32_t shift_ = 0;  // 32 less the bits of a slot index
  uint32_t mask_ = 0;
  uint32_t next_ = 0;  // the next number
};

}  // namespace torvane::wire
