// SelectForRemoval and the name index it searches.
#include "modify/delete/select_for_removal.h"

#include <algorithm>
#include <cstring>

#include "archive/data_order.h"
#include "archive/name_chars.h"

namespace pak {

bool NameIndex::Build(std::uint32_t recordCount, const PakEntry* records) {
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
    return a < b;
  });
  return true;
}

void NameIndex::SelectForRemoval(const char* pattern, std::size_t patternLength, bool directory,
                                 Removal* removal) const {
  // The key: the pattern, and for a directory the '/' that must follow it.
  char key[PakNameSize + 1];
  const std::size_t keyLength = patternLength + (directory ? 1 : 0);
  if (keyLength > PakNameSize) return;  // longer than any name
  FoldSeparators(pattern, patternLength, key);
  if (directory) key[patternLength] = '/';
  key[keyLength] = '\0';

  const std::uint32_t* end = byName_.get() + count_;
  const std::uint32_t* at = std::lower_bound(static_cast<const std::uint32_t*>(byName_.get()), end, key,
                                             [this](std::uint32_t r, const char* k) {
                                               return std::strcmp(Name(r), k) < 0;
                                             });
  if (directory) {
    // Names that begin with the key follow each other in this order.
    for (; at != end && std::strncmp(Name(*at), key, keyLength) == 0; ++at) removal->Queue(*at);
    return;
  }
  for (; at != end && std::strcmp(Name(*at), key) == 0; ++at)
    if (removal->Queue(*at)) return;
}

}  // namespace pak
