// Finding the records that one selected name of a deletion takes, by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/heap_array.h"
#include "modify/removal/removal.h"

namespace pak {

// The records sorted by name (byte for byte, a '\' taken as '/'), and among
// equal names by signed data offset and record number: the order in which a
// walk of the data order meets them. It replaces that walk per selected name.
class NameIndex {
 public:
  // Indexes records 0 .. N-1 of `records`. False, holding nothing, when it
  // cannot be allocated.
  bool Build(std::uint32_t recordCount, const PakEntry* records);

  // Queues into `removal` what the pattern of one selection (archive form, the
  // current directory prefix included) takes: for a directory, every record
  // whose name begins with the pattern and a separator; for a file, the first
  // record of exactly that name not queued yet, so that a name selected again
  // takes the next record of that name. Names are compared with case.
  void SelectForRemoval(const char* pattern, std::size_t patternLength, bool directory,
                        Removal* removal) const;

 private:
  const char* Name(std::uint32_t record) const { return names_.get() + record * NameBytes; }

  static constexpr std::size_t NameBytes = PakNameSize + 1;
  HeapArray<std::uint32_t> byName_;  // record numbers, by name
  HeapArray<char> names_;            // each record's name, separators folded, zero-terminated
  std::uint32_t count_ = 0;
};

}  // namespace pak
