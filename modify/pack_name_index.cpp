// The name tables of packing: existing entries by name, in data order, and
// the names of the files already in the add list.
#include "modify/pack_name_index.h"

#include <cstring>

namespace {

// A table of at least twice `expected` slots keeps every walk short.
bool AllocateSlots(NameTable* table, std::uint64_t expected) {
  // Doubling from 16 keeps the count a power of two, which the mask needs: 9 expected values ask
  // for 18 slots and get 32.
  std::uint64_t slots = 16;
  while (slots < 2 * expected) slots *= 2;
  const std::uint64_t bytes = slots * sizeof(NameTable::Slot);
  if (slots > 0x80000000u || bytes > static_cast<SIZE_T>(-1)) return false;
  void* memory = HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(bytes));
  if (memory == nullptr) return false;
  // Zeroed memory has used == 0 in each slot, which is what marks a slot as free.
  std::memset(memory, 0, static_cast<std::size_t>(bytes));
  table->slots = static_cast<NameTable::Slot*>(memory);
  table->mask = static_cast<std::uint32_t>(slots - 1);
  table->count = 0;
  return true;
}

// Probes linearly from the hash's home slot, wrapping at the end. It doesn't check for room: the
// caller must have left a free slot, or the loop would not end.
void PlaceSlot(NameTable* table, std::uint32_t hash, std::uintptr_t value) {
  std::uint32_t at = hash & table->mask;
  while (table->slots[at].used) at = (at + 1) & table->mask;
  table->slots[at] = NameTable::Slot{hash, 1, value};
  ++table->count;
}

}  // namespace

bool CreateNameTable(NameTable* table, std::uint32_t expected) {
  return AllocateSlots(table, expected);
}

// Also accepts a zeroed table, which CollectAddList passes when an earlier creation step failed.
void DestroyNameTable(NameTable* table) {
  if (table->slots != nullptr) HeapFree(GetProcessHeap(), 0, table->slots);
  table->slots = nullptr;
  table->mask = 0;
  table->count = 0;
}

bool InsertName(NameTable* table, std::uint32_t hash, std::uintptr_t value) {
  // Grows before the table would pass half full: with 16 slots, the ninth value (18 > 16) moves
  // everything to 32. If that allocation fails, the old table is still intact.
  if (2 * (static_cast<std::uint64_t>(table->count) + 1) > static_cast<std::uint64_t>(table->mask) + 1) {
    NameTable grown = {};
    if (!AllocateSlots(&grown, static_cast<std::uint64_t>(table->count) + 1)) return false;
    // Values move in slot order, not insertion order, so a run that wrapped past the end can come
    // out rearranged.
    for (std::uint64_t at = 0; at <= table->mask; ++at) {
      const NameTable::Slot& slot = table->slots[at];
      if (slot.used) PlaceSlot(&grown, slot.hash, slot.value);
    }
    DestroyNameTable(table);
    *table = grown;
  }
  PlaceSlot(table, hash, value);
  return true;
}

NameTableWalk WalkHash(const NameTable& table, std::uint32_t hash) {
  return NameTableWalk{&table, hash, hash & table.mask};
}

bool NextValue(NameTableWalk* walk, std::uintptr_t* value) {
  const NameTable& table = *walk->table;
  // The table is never more than half full, so every walk meets a free slot.
  while (table.slots[walk->at].used) {
    const NameTable::Slot& slot = table.slots[walk->at];
    // Stepping on before the return lets the next call resume behind this value.
    walk->at = (walk->at + 1) & table.mask;
    if (slot.hash == walk->hash) {
      *value = slot.value;
      return true;
    }
  }
  return false;
}

bool CreateEntryIndex(EntryIndex* index, const OpenedArchive& archive, const DataOrderList& order,
                      const NameFolder& folder) {
  // Sized for all records up front, so PlaceSlot can be used directly and no growth disturbs the
  // data order FindEntry relies on.
  if (!CreateNameTable(&index->table, order.count)) return false;
  for (std::uint32_t i = 0; i < order.count; ++i) {
    const std::uint32_t record = order.records[i];
    const PakEntry& entry = *ArchiveEntry(archive, record);
    PlaceSlot(&index->table, folder.Hash(entry.name, PakNameSize), record);
  }
  return true;
}

void DestroyEntryIndex(EntryIndex* index) { DestroyNameTable(&index->table); }

namespace {

bool NameEquals(const PakEntry& entry, const char* name) {
  // One byte more than the field, so that a name filling it still gets its terminating zero.
  char recordName[PakNameSize + 1];
  const std::size_t length = EntryNameLength(entry);
  std::memcpy(recordName, entry.name, length);
  recordName[length] = '\0';
  return SamePackedName(recordName, name);
}

}  // namespace

std::int64_t FindEntry(const EntryIndex& index, const OpenedArchive& archive,
                       const NameFolder& folder, const char* name, std::size_t length) {
  // Candidates come in data order, so the first equal one has the lowest
  // offset; only records of that same offset can still come earlier in
  // record number.
  std::int64_t found = -1;
  std::int32_t foundOffset = 0;
  NameTableWalk walk = WalkHash(index.table, folder.Hash(name, length));
  std::uintptr_t value = 0;
  while (NextValue(&walk, &value)) {
    const std::uint32_t record = static_cast<std::uint32_t>(value);
    const PakEntry& entry = *ArchiveEntry(archive, record);
    const std::int32_t offset = static_cast<std::int32_t>(entry.offset.get());
    if (found >= 0) {
      // With records 7 and 3 both at offset 100, 7 is found first and 3 then replaces it; a
      // candidate at offset 200 ends the search.
      if (offset != foundOffset) break;
      if (record > found) continue;
    }
    // Equal hashes only make a candidate; the name comparison decides.
    if (NameEquals(entry, name)) {
      found = record;
      foundOffset = offset;
    }
  }
  return found;
}

bool SamePackedName(const char* a, const char* b) {
  // A failed comparison returns 0, not CSTR_EQUAL, and so counts as different names.
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}
