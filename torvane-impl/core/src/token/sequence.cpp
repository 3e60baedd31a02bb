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
  uint32_t h = base::kFnvBasis;
  for (uint32_t i = VisibleFrom(s, 0); i < s.count; i = VisibleFrom(s, i + 1)) {
    const Token& t = s.tokens[i];
    h = (h ^ static_cast<uint32_t>(t.kind)) * base::kFnvPrime;
    h = (h ^ (t.kind == Kind::Punct ? 0u : t.flag)) * base::kFnvPrime;
    const char* p = t.text.data();
    for (const char* end = p + t.text.size(); p != end; ++p) {
      h = (h ^ static_cast<uint8_t>(*p)) * base::kFnvPrime;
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

uint32_t SequenceIndex::Insert(Sequence s, bool* inserted) {
  if (slots_.Full(static_cast<uint32_t>(keys_.size()) + 1)) {
    slots_.Grow();
    for (uint32_t k = 0; k < keys_.size(); ++k) slots_.Place(keys_[k].hash, k);
  }
  uint32_t hash = HashSequence(s);
  uint32_t slot = slots_.Start(hash);
  for (uint32_t k; (k = slots_[slot]) != base::HashSlots::kFree; slot = slots_.Next(slot)) {
    if (keys_[k].hash == hash && SameTokens(keys_[k].sequence, s)) break;
  }
  bool fresh = slots_[slot] == base::HashSlots::kFree;
  if (fresh) {
    slots_.Fill(slot, static_cast<uint32_t>(keys_.size()));
    keys_.push_back(Key{s, hash});
  }
  if (inserted != nullptr) *inserted = fresh;
  return slots_[slot];
}

}  // namespace torvane::token
