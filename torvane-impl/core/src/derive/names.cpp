#include "derive/names.h"

namespace torvane::derive {

namespace {

// FNV-1a over the text, with the raw flag as one more byte.
uint32_t HashName(Name name) {
  uint32_t h = base::kFnvBasis;
  for (char c : name.text) h = (h ^ static_cast<uint8_t>(c)) * base::kFnvPrime;
  return (h ^ (name.raw ? 1u : 0u)) * base::kFnvPrime;
}

bool SameName(Name a, Name b) { return a.raw == b.raw && a.text == b.text; }

// Up to this many names are found by comparing them all, which costs less than hashing
// a few; past it they are hashed, so that a lookup costs the same however many there are.
constexpr uint32_t kCompared = 7;

}  // namespace

// The slot that holds `name`, or the free slot where it would go.
uint32_t NameIndex::Slot(Name name) const {
  uint32_t i = slots_.Start(HashName(name));
  while (slots_[i] != base::HashSlots::kFree && !SameName(entries_[slots_[i]].name, name)) {
    i = slots_.Next(i);
  }
  return i;
}

bool NameIndex::Insert(Name name, uint32_t value) {
  if (slots_.empty() && entries_.size() < kCompared) {
    for (const Entry& e : entries_) {
      if (SameName(e.name, name)) return false;
    }
    entries_.push_back(Entry{name, value});
    return true;
  }
  if (slots_.Full(static_cast<uint32_t>(entries_.size()) + 1)) {
    slots_.Grow();
    for (uint32_t e = 0; e < entries_.size(); ++e) slots_.Place(HashName(entries_[e].name), e);
  }
  uint32_t slot = Slot(name);
  if (slots_[slot] != base::HashSlots::kFree) return false;
  slots_.Fill(slot, static_cast<uint32_t>(entries_.size()));
  entries_.push_back(Entry{name, value});
  return true;
}

uint32_t NameIndex::Find(Name name) const {
  if (slots_.empty()) {
    for (const Entry& e : entries_) {
      if (SameName(e.name, name)) return e.value;
    }
    return kAbsent;
  }
  uint32_t e = slots_[Slot(name)];
  return e == base::HashSlots::kFree ? kAbsent : entries_[e].value;
}

}  // namespace torvane::derive
