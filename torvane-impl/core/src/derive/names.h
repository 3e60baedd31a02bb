// A hashed index of identifier names over text that outlives it (input tokens or the
// arena), so that looking a name up costs the same for ten names as for ten thousand.
#pragma once

#include <cstdint>  // uint32_t
#include "base/hash_slots.h"
#include "base/string_view.h"
#include "base/vector.h"

namespace torvane::derive {

// An identifier by its text without `r#`; `r#type` and `type` are different names.
struct Name {
  base::StringView text;
  bool raw = false;
};

// Names mapped to values, in insertion order.
class NameIndex {
 public:
  static constexpr uint32_t kAbsent = 0xFFFFFFFFu;

  // Maps `name` to `value` unless it is present; false when it was.
  bool Insert(Name name, uint32_t value = 0);
  // The value of `name`, or kAbsent.
  uint32_t Find(Name name) const;

  struct Entry {
    Name name;
    uint32_t value;
  };
  const base::Vector<Entry>& entries() const { return entries_; }

 private:
  uint32_t Slot(Name name) const;

  base::Vector<Entry> entries_;
  base::HashSlots slots_;  // none while the entries are few
};

}  // namespace torvane::derive
