#include "derive/names.h"

namespace torvane::derive {

namespace {

// FNV-1a over the text, with the raw flag as one more byte.
uint32_t hash_name(Name name) {
  uint32_t h = 2166136261u;
  for (char c : name.text) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return (h ^ (name.raw ? 1u : 0u)) * 16777619u;
}

bool same_name(Name a, Name b) { return a.raw == b.raw && a.text == b.text; }

// Up to this many names are found by comparing them all, which costs less than hashing
// a few; past it they are hashed, so that a lookup costs the same however many there are.
constexpr uint32_t kCompared = 7;

}  // namespace

// The slot that holds `name`, or the free slot where it would go. Slots are at most half
// full, so the probe ends.
uint32_t NameIndex::Slot(Name name) const {
  uint32_t mask = static_cast<uint32_t>(slots_.size()) - 1;
  uint32_t i = hash_name(name) & mask;
  while (slots_[i] != 0 && !same_name(entries_[slots_[i] - 1].name, name)) i = (i + 1) & mask;
  return i;
}

void NameIndex::Grow() {
  slots_ = base::Vector<uint32_t>(slots_.empty() ? 16 : slots_.size() * 2, 0);
  for (uint32_t e = 0; e < entries_.size(); ++e) slots_[Slot(entries_[e].name)] = e + 1;
}

bool NameIndex::Insert(Name name, uint32_t value) {
  if (slots_.empty() && entries_.size() < kCompared) {
    for (const Entry& e : entries_) {
      if (same_name(e.name, name)) return false;
    }
    entries_.push_back(Entry{name, value});
    return true;
  }
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  uint32_t slot = Slot(name);
  if (slots_[slot] != 0) return false;
  entries_.push_back(Entry{name, value});
  slots_[slot] = static_cast<uint32_t>(entries_.size());
  return true;
}

uint32_t NameIndex::Find(Name name) const {
  if (slots_.empty()) {
    for (const Entry& e : entries_) {
      if (same_name(e.name, name)) return e.value;
    }
    return kAbsent;
  }
  uint32_t slot = Slot(name);
  return slots_[slot] == 0 ? kAbsent : entries_[slots_[slot] - 1].value;
}

}  // namespace torvane::derive
