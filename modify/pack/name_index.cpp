// The name tables of packing: existing entries by name, in data order, and
// the names of the files already in the add list.
#include "modify/pack/name_index.h"

#include <cstring>
#include <utility>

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

bool EntryIndex::Build(const OpenedArchive& archive, const Removal& removal, const NameFolder& folder) {
  const std::uint32_t count = removal.RecordCount();
  if (!table_.Allocate(count)) return false;
  const std::uint32_t* order = removal.DataOrder();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t record = order[i];
    const PakEntry& entry = *ArchiveEntry(archive, record);
    // Never grows: room was made for every record.
    table_.Insert(folder.Hash(entry.name, PakNameSize), record);
  }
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

}  // namespace

std::int64_t EntryIndex::Find(const OpenedArchive& archive, const NameFolder& folder,
                              const char* name, std::size_t length) const {
  // Candidates come in data order, so the first equal one has the lowest
  // offset; only records of that same offset can still come earlier in
  // record number.
  std::int64_t found = -1;
  std::int32_t foundOffset = 0;
  NameTable::Walk walk = table_.First(folder.Hash(name, length));
  std::uintptr_t value = 0;
  while (walk.Next(&value)) {
    const std::uint32_t record = static_cast<std::uint32_t>(value);
    const PakEntry& entry = *ArchiveEntry(archive, record);
    const std::int32_t offset = static_cast<std::int32_t>(entry.offset.get());
    if (found >= 0) {
      if (offset != foundOffset) break;
      if (record > found) continue;
    }
    if (NameEquals(entry, name)) {
      found = record;
      foundOffset = offset;
    }
  }
  return found;
}

bool SamePackedName(const char* a, const char* b) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

}  // namespace pak
