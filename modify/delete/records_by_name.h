// RecordsByName: the records of a directory sorted by their name as the
// listing shows it, for deletion's look-up of the selected names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/heap_array.h"
#include "archive/pak_format.h"

namespace pak {

// The records sorted by name (byte for byte, a '\' taken as '/'), and among
// equal names by signed data offset and record number: the order in which a
// walk of the data order meets them. It replaces that walk per selected name.
class RecordsByName {
 public:
  // Indexes records 0 .. N-1 of `records`. False, holding nothing, when it
  // cannot be allocated.
  bool Build(std::uint32_t recordCount, const PakEntry* records);

  // Positions 0 .. Count() in name order: the first position whose name is
  // not below `key` (zero-terminated, separators folded), or Count().
  std::uint32_t Count() const { return count_; }
  std::uint32_t FirstNotBelow(const char* key) const;
  // The record at a position, and its name (separators folded, zero-terminated).
  std::uint32_t Record(std::uint32_t position) const { return byName_[position]; }
  const char* NameAt(std::uint32_t position) const { return Name(byName_[position]); }

 private:
  const char* Name(std::uint32_t record) const { return names_.get() + record * NameBytes; }

  static constexpr std::size_t NameBytes = PakNameSize + 1;
  HeapArray<std::uint32_t> byName_;  // record numbers, by name
  HeapArray<char> names_;            // each record's name, separators folded, zero-terminated
  std::uint32_t count_ = 0;
};

}  // namespace pak
