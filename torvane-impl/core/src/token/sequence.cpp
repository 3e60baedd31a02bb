#include "token/sequence.h"

namespace torvane::token {

namespace {

bool IsInvisibleMarker(const Token& t) {
  return (t.kind == Kind::Open || t.kind == Kind::Close) && t.delim() == Delim::None;
}

// The index of the first visible token at or after `i`, or `s.count`.
uint32_t VisibleFrom(Sequence s, uint32_t i) {
  while (i < s.count && IsInvisibleMarker(s.tokens[i])) ++i;
  return i;
}

// FNV-1a over each visible token's kind, flag (but a punctuation's jointness) and text.
uint32_t HashSequence(Sequence s) {
  uint32_t h = 2166136261u;
  for (uint32_t i = VisibleFrom(s, 0); i < s.count; i = VisibleFrom(s, i + 1)) {
    const Token& t = s.tokens[i];
    h = (h ^ static_cast<uint32_t>(t.kind)) * 16777619u;
    h = (h ^ (t.kind == Kind::Punct ? 0u : t.flag)) * 16777619u;
    const char* p = t.text.data();
    for (const char* end = p + t.text.size(); p != end; ++p) {
      h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
    }
  }
  return h;
}

}  // namespace

bool SameTokens(Sequence a, Sequence b) {
  uint32_t i = VisibleFrom(a, 0), j = VisibleFrom(b, 0);
  for (; i < a.count && j < b.count; i = VisibleFrom(a, i + 1), j = VisibleFrom(b, j + 1)) {
    const Token& x = a.tokens[i];
    const Token& y = b.tokens[j];
    if (x.kind != y.kind || x.text != y.text) return false;
    bool last = VisibleFrom(a, i + 1) == a.count || VisibleFrom(b, j + 1) == b.count;
    if (x.flag != y.flag && !(x.kind == Kind::Punct && last)) return false;
  }
  return i == a.count && j == b.count;
}

// The slot that holds `s`, or the free slot where it would go. Slots are at most half
// full, so the probe ends.
uint32_t SequenceIndex::Slot(Sequence s, uint32_t hash) const {
  uint32_t mask = static_cast<uint32_t>(slots_.size()) - 1;
  uint32_t i = hash & mask;
  while (slots_[i] != 0) {
    const Key& k = keys_[slots_[i] - 1];
    if (k.hash == hash && SameTokens(k.sequence, s)) break;
    i = (i + 1) & mask;
  }
  return i;
}

void SequenceIndex::Grow() {
  slots_ = base::Vector<uint32_t>(slots_.empty() ? 16 : slots_.size() * 2, 0);
  for (uint32_t k = 0; k < keys_.size(); ++k) {
    slots_[Slot(keys_[k].sequence, keys_[k].hash)] = k + 1;
  }
}

uint32_t SequenceIndex::Insert(Sequence s, bool* inserted) {
  if ((keys_.size() + 1) * 2 > slots_.size()) Grow();
  uint32_t hash = HashSequence(s);
  uint32_t slot = Slot(s, hash);
  bool fresh = slots_[slot] == 0;
  if (fresh) {
    keys_.push_back(Key{s, hash});
    slots_[slot] = static_cast<uint32_t>(keys_.size());
  }
  if (inserted != nullptr) *inserted = fresh;
  return slots_[slot] - 1;
}

}  // namespace torvane::token
