// RecordsByCaseBlindName: the existing entries of an archive by their name
// regardless of case, for the entries that a packed file replaces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/open_archive.h"
#include "modify/pack/name_hash_table.h"
#include "modify/removal/removal.h"

namespace pak {

// Receives the records that a look-up finds, in data order.
class RecordMatches {
 public:
  virtual void Matched(std::uint32_t record) = 0;

 protected:
  ~RecordMatches() = default;
};

// The records by the hash of their case-blind key. Where a record's key
// cannot be made, the index is given up and every look-up walks the data
// order, as the plain algorithm does.
class RecordsByCaseBlindName {
 public:
  // Indexes records 0 .. N-1 of the mapped directory, in data order. False
  // when out of memory.
  bool Build(const OpenedArchive& archive, const Removal& removal);

  // Every record whose name is the same name to packing as `name`
  // (SamePackedName: their shown keys, regardless of case), handed to
  // `matches` in data order: ascending data offset (signed 32-bit), at equal
  // offsets ascending record number. The first is the one a walk over the
  // data order from its head meets first. `hash` is the NameKeyHash of
  // `name`, null when it could not be made. False when none, or when a
  // comparison failed (*failed is set; the records handed over so far are
  // no answer).
  bool Find(const OpenedArchive& archive, const char* name, const std::uint32_t* hash,
            RecordMatches* matches, bool* failed) const;

 private:
  bool Walk(const OpenedArchive& archive, const char* name, RecordMatches* matches,
            bool* failed) const;

  NameHashTable table_;
  bool indexed_ = false;
  const Removal* removal_ = nullptr;
};

}  // namespace pak
