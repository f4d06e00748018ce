// Case-blind look-up of names for packing: the existing entry a file
// replaces, and the names already in the add list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/heap_array.h"
#include "archive/open_archive.h"
#include "modify/pack/pack_names.h"
#include "modify/removal/removal.h"

namespace pak {

// An open-addressing table of (hash, value) pairs that only grows. Values
// with equal hashes come out of a walk in the order they were inserted, as
// long as the table has not grown since.
class NameTable {
 public:
  struct Slot {
    std::uint32_t hash;
    std::uint32_t used;
    std::uintptr_t value;
  };

  // Room for `expected` values without growing. False when out of memory.
  bool Allocate(std::uint64_t expected);
  // False when the table had to grow and could not.
  bool Insert(std::uint32_t hash, std::uintptr_t value);

  // The values stored under one hash, in a walk from First() on.
  class Walk {
   public:
    bool Next(std::uintptr_t* value);

   private:
    friend class NameTable;
    Walk(const NameTable& table, std::uint32_t hash) : table_(table), hash_(hash), at_(hash & table.mask_) {}
    const NameTable& table_;
    std::uint32_t hash_;
    std::uint32_t at_;
  };
  Walk First(std::uint32_t hash) const { return Walk(*this, hash); }

 private:
  void Place(std::uint32_t hash, std::uintptr_t value);

  HeapArray<Slot> slots_;
  std::uint32_t mask_ = 0;   // slot count - 1; the count is a power of two
  std::uint32_t count_ = 0;  // slots in use
};

// The existing entries of the archive by name. Where a record's key cannot
// be made, the index is given up and every look-up walks the data order, as
// the plain algorithm does.
class EntryIndex {
 public:
  // Indexes records 0 .. N-1 of the mapped directory, in data order. False
  // when out of memory.
  bool Build(const OpenedArchive& archive, const Removal& removal);

  // The record that the walk over the data order from its head finds first:
  // among the records whose name compares equal to `name` by CompareStringA
  // with NORM_IGNORECASE, the one with the lowest data offset (signed
  // 32-bit), at equal offsets the lowest record number. -1 when none.
  std::int64_t Find(const OpenedArchive& archive, const char* name, std::size_t length) const;

 private:
  std::int64_t Walk(const OpenedArchive& archive, const char* name) const;

  NameTable table_;
  bool indexed_ = false;
  const Removal* removal_ = nullptr;
};

// True when `a` and `b` (zero-terminated) are the same name to packing.
bool SamePackedName(const char* a, const char* b);

}  // namespace pak
