// The plan of pak compact: where each entry's data go in the archive written
// anew, and which faults of the layout keep an archive from being compacted
// (what pak compact and pak check agree on).
#pragma once

#include <cstdint>
#include <vector>

#include "archive/pak_format.h"
#include "tools/reader/archive_check.h"

namespace pakcli {

// True for a fault that leaves the places of entries' data uncertain
// (overlaps, data or directory outside the file, a partial record, an order
// beyond 2 GiB); names stored twice or oddly are copied as they are. Empty
// entries inside other data or beyond the file are warnings, no faults: the
// new layout keeps the place of one inside data and puts one beyond the file
// where the next data go.
bool BlocksCompaction(const CheckFault& fault);

// A run of bytes of the old archive that goes to the new one unchanged.
struct DataRun {
  std::uint64_t from;
  std::uint64_t length;
};

// The compacted archive: the header, the data of the entries in the order of
// their offsets, one after the other, and the directory in its own order. A
// partial record at the directory's end is no entry, and is not copied.
struct CompactPlan {
  pak::PakHeader header{};
  std::vector<DataRun> runs;
  std::vector<pak::PakEntry> records;  // the directory with the new offsets
  std::uint64_t size = 0;
};

// The compacted archive for the directory `records`.
CompactPlan PlanCompaction(const std::vector<pak::PakEntry>& records);

}  // namespace pakcli
