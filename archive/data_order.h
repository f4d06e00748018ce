// The data order of directory records: the order in which a removal walks
// and moves the data of an archive, and where an entry of size 0 goes when
// the data around it move (the removal and pak compact).
#pragma once

#include <cstdint>

#include "archive/pak_format.h"

namespace pak {

// The key a record's data offset sorts by. Offsets are compared as signed
// 32-bit values: a removal orders its records so, and every walk that must
// meet the records in the removal's order (the layout check, the lookups
// of packing, the selection of deletion) uses the same key. Offsets from
// 2 GiB up therefore sort in front of the others. Formed without a cast of
// an out-of-range value, so the key is the same with every compiler.
inline std::int32_t DataOrderKey(std::uint32_t offset) {
  return offset <= 0x7FFFFFFFu ? static_cast<std::int32_t>(offset)
                               : -static_cast<std::int32_t>(~offset) - 1;
}

// The order of two records of `records`: ascending DataOrderKey; at equal
// offsets records of size 0 first (they lie in front of the data that
// starts there), then the others by record number.
struct DataOrderBefore {
  const PakEntry* records;
  bool operator()(std::uint32_t a, std::uint32_t b) const {
    const std::int32_t offsetA = DataOrderKey(records[a].offset.get());
    const std::int32_t offsetB = DataOrderKey(records[b].offset.get());
    if (offsetA != offsetB) return offsetA < offsetB;
    const bool dataA = records[a].size.get() != 0;
    const bool dataB = records[b].size.get() != 0;
    if (dataA != dataB) return dataB;
    return a < b;
  }
};

// Bytes [from, end) of an archive that move to start at `to`.
struct MovedRun {
  std::uint64_t from;
  std::uint64_t end;
  std::uint64_t to;
};

// The new offset of an entry of size 0 at `offset` when data move: it reads
// nothing, and stays with the data it lies among. Inside `run`, at the same
// distance from the run's start; elsewhere at `next`, where the next data go.
inline std::uint64_t EmptyEntryPlace(std::uint64_t offset, const MovedRun& run, std::uint64_t next) {
  return offset >= run.from && offset < run.end ? run.to + (offset - run.from) : next;
}

}  // namespace pak
