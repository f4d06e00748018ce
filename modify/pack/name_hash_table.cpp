// NameHashTable: allocation, growth, insertion and the walk over one hash.
#include "modify/pack/name_hash_table.h"

#include <utility>

namespace pak {

// A table of at least twice `expected` slots keeps every walk short.
bool NameHashTable::Allocate(std::uint64_t expected) {
  std::uint64_t slots = 16;
  while (slots < 2 * expected) slots *= 2;
  if (slots > 0x80000000u || !slots_.Allocate(slots, true)) return false;
  mask_ = static_cast<std::uint32_t>(slots - 1);
  count_ = 0;
  return true;
}

void NameHashTable::Place(std::uint32_t hash, std::uintptr_t value) {
  std::uint32_t at = hash & mask_;
  while (slots_[at].used) at = (at + 1) & mask_;
  slots_[at] = Slot{hash, 1, value};
  ++count_;
}

bool NameHashTable::Insert(std::uint32_t hash, std::uintptr_t value) {
  if (2 * (std::uint64_t{count_} + 1) > std::uint64_t{mask_} + 1) {
    NameHashTable grown;
    if (!grown.Allocate(std::uint64_t{count_} + 1)) return false;
    for (std::uint64_t at = 0; at <= mask_; ++at) {
      const Slot& slot = slots_[at];
      if (slot.used) grown.Place(slot.hash, slot.value);
    }
    slots_ = std::move(grown.slots_);
    mask_ = grown.mask_;
    count_ = grown.count_;
  }
  Place(hash, value);
  return true;
}

bool NameHashTable::Walk::Next(std::uintptr_t* value) {
  // The table is never more than half full, so every walk meets a free slot.
  while (table_.slots_[at_].used) {
    const Slot& slot = table_.slots_[at_];
    at_ = (at_ + 1) & table_.mask_;
    if (slot.hash == hash_) {
      *value = slot.value;
      return true;
    }
  }
  return false;
}

}  // namespace pak
