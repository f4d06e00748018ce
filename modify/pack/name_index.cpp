// The name tables of packing: existing entries by name, in data order, and
// the names of the files already in the add list.
#include "modify/pack/name_index.h"

#include <cstring>
#include <utility>

#include "archive/data_order.h"

namespace pak {

// A table of at least twice `expected` slots keeps every walk short.
bool NameTable::Allocate(std::uint64_t expected) {
  std::uint64_t slots = 16;
  while (slots < 2 * expected) slots *= 2;
  if (slots > 0x80000000u || !slots_.Allocate(slots, true)) return false;
  mask_ = static_cast<std::uint32_t>(slots - 1);
  count_ = 0;
  return true;
}

void NameTable::Place(std::uint32_t hash, std::uintptr_t value) {
  std::uint32_t at = hash & mask_;
  while (slots_[at].used) at = (at + 1) & mask_;
  slots_[at] = Slot{hash, 1, value};
  ++count_;
}

bool NameTable::Insert(std::uint32_t hash, std::uintptr_t value) {
  if (2 * (std::uint64_t{count_} + 1) > std::uint64_t{mask_} + 1) {
    NameTable grown;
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

bool NameTable::Walk::Next(std::uintptr_t* value) {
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

bool EntryIndex::Build(const OpenedArchive& archive, const Removal& removal) {
  removal_ = &removal;
  const std::uint32_t count = removal.RecordCount();
  if (!table_.Allocate(count)) return false;
  const std::uint32_t* order = removal.DataOrder();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t record = order[i];
    const PakEntry& entry = *ArchiveEntry(archive, record);
    std::uint32_t hash = 0;
    if (!NameKeyHash(entry.name, EntryNameLength(entry), &hash)) return true;  // walk instead
    // Never grows: room was made for every record.
    table_.Insert(hash, record);
  }
  indexed_ = true;
  return true;
}

namespace {

bool NameEquals(const PakEntry& entry, const char* name) {
  char recordName[PakNameSize + 1];
  const std::size_t length = EntryNameLength(entry);
  std::memcpy(recordName, entry.name, length);
  recordName[length] = '\0';
  return SamePackedName(recordName, name);
}

// Of the records offered in data order, the first whose name equals `name`;
// of equal names at one offset, the lowest record number.
class FirstMatch {
 public:
  explicit FirstMatch(const char* name) : name_(name) {}

  // False once no later record can be the match.
  bool Offer(const OpenedArchive& archive, std::uint32_t record) {
    const PakEntry& entry = *ArchiveEntry(archive, record);
    const std::int32_t offset = DataOrderKey(entry.offset.get());
    if (found_ >= 0) {
      if (offset != foundOffset_) return false;
      if (record > found_) return true;
    }
    if (NameEquals(entry, name_)) {
      found_ = record;
      foundOffset_ = offset;
    }
    return true;
  }
  std::int64_t Found() const { return found_; }

 private:
  const char* name_;
  std::int64_t found_ = -1;
  std::int32_t foundOffset_ = 0;
};

}  // namespace

std::int64_t EntryIndex::Walk(const OpenedArchive& archive, const char* name) const {
  FirstMatch match(name);
  const std::uint32_t* order = removal_->DataOrder();
  const std::uint32_t count = removal_->RecordCount();
  for (std::uint32_t i = 0; i < count && match.Offer(archive, order[i]); ++i) {
  }
  return match.Found();
}

std::int64_t EntryIndex::Find(const OpenedArchive& archive, const char* name, std::size_t length) const {
  std::uint32_t hash = 0;
  if (!indexed_ || !NameKeyHash(name, length, &hash)) return Walk(archive, name);
  // Candidates of one hash come in data order, as they were inserted.
  FirstMatch match(name);
  NameTable::Walk walk = table_.First(hash);
  std::uintptr_t value = 0;
  while (walk.Next(&value) && match.Offer(archive, static_cast<std::uint32_t>(value))) {
  }
  return match.Found();
}

bool SamePackedName(const char* a, const char* b) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

}  // namespace pak
