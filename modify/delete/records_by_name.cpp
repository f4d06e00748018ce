// RecordsByName: building the sorted index and finding a key in it.
#include "modify/delete/records_by_name.h"

#include <algorithm>
#include <cstring>

#include "archive/data_order.h"
#include "archive/name_chars.h"

namespace pak {

// Copies each name into a fixed-width slot picked by record number, then sorts the record numbers
// while the records stay in place. FirstNotBelow searches that order through the copied names
// alone, so it needs a successful Build, and `records` is read only while Build runs.
bool RecordsByName::Build(std::uint32_t recordCount, const PakEntry* records) {
  count_ = recordCount;
  if (!byName_.Allocate(count_) || !names_.Allocate(std::uint64_t{count_} * NameBytes)) {
    byName_.Release();
    return false;
  }
  std::uint32_t* byName = byName_.get();
  for (std::uint32_t r = 0; r < count_; ++r) {
    byName[r] = r;
    FoldSeparators(records[r].name, EntryNameLength(records[r]), names_.get() + r * NameBytes);
  }
  std::sort(byName, byName + count_, [this, records](std::uint32_t a, std::uint32_t b) {
    const int names = std::strcmp(Name(a), Name(b));
    if (names != 0) return names < 0;
    const std::int32_t offsetA = DataOrderKey(records[a].offset.get());
    const std::int32_t offsetB = DataOrderKey(records[b].offset.get());
    if (offsetA != offsetB) return offsetA < offsetB;
    // std::sort is not stable, so the record number settles ties of name and offset.
    return a < b;
  });
  return true;
}

std::uint32_t RecordsByName::FirstNotBelow(const char* key) const {
  const std::uint32_t* begin = byName_.get();
  // With the names a, b, b, c, the key b gives 1, bb gives 3 and d gives 4, the count.
  const std::uint32_t* at = std::lower_bound(begin, begin + count_, key,
                                             [this](std::uint32_t r, const char* k) {
                                               return std::strcmp(Name(r), k) < 0;
                                             });
  return static_cast<std::uint32_t>(at - begin);
}

}  // namespace pak
