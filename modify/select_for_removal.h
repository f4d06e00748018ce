// Finding the records that one selected name of a deletion takes, by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modify/removal.h"

// The records sorted by name, byte for byte; records of equal names stay in
// data order. It replaces a walk of the data order per selected name.
struct NameIndex {
  std::uint32_t* records;  // record numbers, by name
  std::uint32_t count;
};

// Builds the index over the records of `order` (before the old-directory
// record joins it). False, with nothing allocated, when it cannot be allocated.
bool BuildNameIndex(NameIndex* index, const DataOrderList& order, const PakEntry* records);
void DestroyNameIndex(NameIndex* index);

// Queues what the pattern of one selection (archive form, the current
// directory prefix included) takes: for a directory, every record whose name
// begins with the pattern and '/'; for a file, the first record in data order
// whose name equals the pattern. Names are compared as bytes, with case.
void SelectForRemoval(const char* pattern, std::size_t patternLength, bool directory,
                      const NameIndex& index, const PakEntry* records, RemovalList* removal);
