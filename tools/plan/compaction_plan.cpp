// PlanCompaction and BlocksCompaction.
#include "tools/plan/compaction_plan.h"

#include <algorithm>
#include <numeric>

#include "archive/data_order.h"

namespace pakcli {

// Lays the data of the nonempty entries end to end after the header, in the order of their old
// offsets, and works out the directory and header to match. One pass over a sorted list of indexes
// moves a cursor through the new archive, while the records themselves stay in directory order.
// The runs come out in that same order, so copying them one after another puts each entry's data
// at its new offset.
CompactPlan PlanCompaction(const std::vector<pak::PakEntry>& records) {
  CompactPlan plan;
  plan.records = records;
  std::vector<std::size_t> order(plan.records.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto offset = [&](std::size_t i) { return records[i].offset.get(); };
  const auto size = [&](std::size_t i) { return records[i].size.get(); };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // At equal offsets the smaller size goes first, so an empty entry is placed before the data
    // that start at the same offset.
    return offset(a) != offset(b) ? offset(a) < offset(b) : size(a) < size(b);
  });
  std::uint64_t cursor = pak::PakHeaderSize;
  std::uint64_t lastFrom = 0, lastTo = 0, lastNew = 0;  // the last entry's data, old and new
  for (const std::size_t i : order) {
    const std::uint64_t from = offset(i);
    if (size(i) == 0) {
      // An empty entry keeps its place relative to the data it lies in, or
      // goes where the next data goes.
      plan.records[i].offset.set(
          static_cast<std::uint32_t>(pak::EmptyEntryPlace(from, pak::MovedRun{lastFrom, lastTo, lastNew}, cursor)));
      continue;
    }
    plan.records[i].offset.set(static_cast<std::uint32_t>(cursor));
    // Data that touched in the old archive are copied as one run: 20 bytes at 100 and 5 bytes at
    // 120 give a single run of 25 from 100.
    if (!plan.runs.empty() && plan.runs.back().from + plan.runs.back().length == from) {
      plan.runs.back().length += size(i);
    } else {
      plan.runs.push_back(DataRun{from, size(i)});
    }
    lastFrom = from;
    lastTo = from + size(i);
    lastNew = cursor;
    cursor += size(i);
  }
  const std::uint64_t directoryLength = plan.records.size() * pak::PakEntrySize;
  plan.header = pak::PakHeader{pak::PakMagic, static_cast<std::uint32_t>(cursor),
                               static_cast<std::uint32_t>(directoryLength)};
  plan.size = cursor + directoryLength;
  return plan;
}

// Any kind not named here blocks, so a newly added kind of fault stops compaction until it is
// listed.
bool BlocksCompaction(const CheckFault& fault) {
  return fault.kind != "duplicate-name" && fault.kind != "case-duplicate-name";
}

}  // namespace pakcli
