// Case-blind look-up of names for packing: the existing entry a file
// replaces, and the names already in the add list.
#pragma once

#include <cstdint>

#include "archive/open_archive.h"
#include "modify/pack_names.h"
#include "modify/removal.h"

// An open-addressing table of (hash, value) pairs that only grows. Values
// with equal hashes come out of a walk in the order they were inserted, as
// long as the table has not grown since.
struct NameTable {
  struct Slot {
    std::uint32_t hash;
    std::uint32_t used;
    std::uintptr_t value;
  };
  Slot* slots;
  std::uint32_t mask;   // slot count - 1; the count is a power of two
  std::uint32_t count;  // slots in use
};

// Room for `expected` values without growing. False when out of memory.
bool CreateNameTable(NameTable* table, std::uint32_t expected);
void DestroyNameTable(NameTable* table);
// False when the table had to grow and could not.
bool InsertName(NameTable* table, std::uint32_t hash, std::uintptr_t value);

// The values stored under one hash.
struct NameTableWalk {
  const NameTable* table;
  std::uint32_t hash;
  std::uint32_t at;
};
NameTableWalk WalkHash(const NameTable& table, std::uint32_t hash);
bool NextValue(NameTableWalk* walk, std::uintptr_t* value);

// The existing entries of the archive by name.
struct EntryIndex {
  NameTable table;
};

// Indexes records 0 .. N-1 of the mapped directory, in data order.
bool CreateEntryIndex(EntryIndex* index, const OpenedArchive& archive, const DataOrderList& order,
                      const NameFolder& folder);
void DestroyEntryIndex(EntryIndex* index);

// The record that the walk over the data order from its head would find
// first: among the records whose name compares equal to `name` by
// CompareStringA with NORM_IGNORECASE, the one with the lowest data offset
// (signed 32-bit), at equal offsets the lowest record number. -1 when none.
std::int64_t FindEntry(const EntryIndex& index, const OpenedArchive& archive,
                       const NameFolder& folder, const char* name, std::size_t length);

// True when `a` and `b` (zero-terminated) are the same name to packing.
bool SamePackedName(const char* a, const char* b);
