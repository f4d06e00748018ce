// Finding the records that one selected name of a deletion takes, by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/heap_array.h"
#include "modify/removal/removal.h"

namespace pak {

// The records sorted by name, byte for byte; records of equal names stay in
// data order. It replaces a walk of the data order per selected name.
class NameIndex {
 public:
  // Indexes the records of the prepared removal, whose names are `records`.
  // False, holding nothing, when it cannot be allocated.
  bool Build(const Removal& removal, const PakEntry* records);

  // Queues into `removal` what the pattern of one selection (archive form, the
  // current directory prefix included) takes: for a directory, every record
  // whose name begins with the pattern and '/'; for a file, the first record
  // in data order whose name equals the pattern. Names are compared as bytes,
  // with case.
  void SelectForRemoval(const char* pattern, std::size_t patternLength, bool directory,
                        Removal* removal) const;

 private:
  HeapArray<std::uint32_t> byName_;  // record numbers, by name
  std::uint32_t count_ = 0;
  const PakEntry* records_ = nullptr;
};

}  // namespace pak
