// RecordsByShownName: building the sorted index and finding a key in it.
#include "archive/records_by_shown_name.h"

#include <algorithm>
#include <cstring>

#include "archive/data_order.h"

namespace pak {

// Each key is made once, in a fixed slot of ShownNameSize bytes found by record number, and the
// sort moves only record numbers. `records` is read during this call only and not kept.
bool RecordsByShownName::Build(std::uint32_t recordCount, const PakEntry* records,
                               AmongEqualNames among) {
  count_ = recordCount;
  if (!byName_.Allocate(count_) || !names_.Allocate(std::uint64_t{count_} * ShownNameSize)) {
    byName_.Release();
    count_ = 0;
    return false;
  }
  std::uint32_t* byName = byName_.get();
  for (std::uint32_t r = 0; r < count_; ++r) {
    byName[r] = r;
    EntryShownKey(records[r], names_.get() + r * ShownNameSize);
  }
  std::sort(byName, byName + count_, [this, records, among](std::uint32_t a, std::uint32_t b) {
    const int names = std::strcmp(Name(a), Name(b));
    if (names != 0) return names < 0;
    // Under DirectoryOrder equal names go straight to the record numbers below.
    if (among == AmongEqualNames::DataOrder) {
      const std::int32_t offsetA = DataOrderKey(records[a].offset.get());
      const std::int32_t offsetB = DataOrderKey(records[b].offset.get());
      if (offsetA != offsetB) return offsetA < offsetB;
    }
    // std::sort is not stable, so the record number settles what is still equal: records 5 and 2
    // of one name come out as 2, 5.
    return a < b;
  });
  return true;
}

// A binary search that relies on the same strcmp order as Build's sort. With the keys "a.txt",
// "a/x" and "b", the key "a/" gives position 1 and "c" gives 3, which is Count().
std::uint32_t RecordsByShownName::FirstNotBelow(const char* key) const {
  const std::uint32_t* begin = byName_.get();
  const std::uint32_t* at = std::lower_bound(begin, begin + count_, key,
                                             [this](std::uint32_t r, const char* k) {
                                               return std::strcmp(Name(r), k) < 0;
                                             });
  return static_cast<std::uint32_t>(at - begin);
}

}  // namespace pak
