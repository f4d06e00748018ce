// RecordsByShownName: the records of a directory sorted by their name as the
// listing shows it, for the lookups of the selected names of extraction and
// deletion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/heap_array.h"
#include "archive/pak_format.h"
#include "archive/shown_name.h"

namespace pak {

// Among records of one name, the order in which the walk that an index
// replaces meets them.
enum class AmongEqualNames {
  DirectoryOrder,  // by record number: extraction's walk over the directory
  DataOrder,       // by signed data offset, then record number: deletion's walk
};

// The records sorted by their key (ShownNameKey, byte for byte), and among
// equal keys as `AmongEqualNames` says. Names that begin with a directory's
// key and '/' follow each other in this order.
class RecordsByShownName {
 public:
  // Indexes records 0 .. N-1 of `records`. False, holding nothing, when it
  // cannot be allocated.
  bool Build(std::uint32_t recordCount, const PakEntry* records, AmongEqualNames among);

  // Positions 0 .. Count() in name order: the first position whose key is
  // not below `key` (zero-terminated), or Count().
  std::uint32_t Count() const { return count_; }
  std::uint32_t FirstNotBelow(const char* key) const;
  // The record at a position, and its key (zero-terminated).
  std::uint32_t Record(std::uint32_t position) const { return byName_[position]; }
  const char* NameAt(std::uint32_t position) const { return Name(byName_[position]); }

 private:
  const char* Name(std::uint32_t record) const { return names_.get() + record * ShownNameSize; }

  HeapArray<std::uint32_t> byName_;  // record numbers, by key
  HeapArray<char> names_;            // each record's key, zero-terminated
  std::uint32_t count_ = 0;
};

}  // namespace pak
