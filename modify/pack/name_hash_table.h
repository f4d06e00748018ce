// NameHashTable: the hash table under which packing finds names regardless
// of case, by the hash of their case-blind key (NameKeyHash).
#pragma once

#include <cstdint>

#include "archive/heap_array.h"

namespace pak {

// An open-addressing table of (hash, value) pairs that only grows. Values
// with equal hashes come out of a walk in the order they were inserted, as
// long as the table has not grown since.
class NameHashTable {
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
    friend class NameHashTable;
    Walk(const NameHashTable& table, std::uint32_t hash)
        : table_(table), hash_(hash), at_(hash & table.mask_) {}
    const NameHashTable& table_;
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

}  // namespace pak
