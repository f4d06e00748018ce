// SelectForRemoval and the name index it searches.
#include "modify/delete/select_for_removal.h"

#include <algorithm>
#include <cstring>

namespace pak {

namespace {

// The order of names within their 56-byte fields, a stored '\' taken as '/';
// a name that is a prefix of another sorts first. A key is zero-terminated
// within PakNameSize + 1 bytes.
int CompareNames(const char* a, const char* b) {
  for (std::size_t i = 0; i < PakNameSize; ++i) {
    const unsigned char ca = static_cast<unsigned char>(FoldSeparator(a[i]));
    const unsigned char cb = static_cast<unsigned char>(FoldSeparator(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

}  // namespace

bool NameIndex::Build(std::uint32_t recordCount, const PakEntry* records) {
  count_ = recordCount;
  records_ = records;
  if (!byName_.Allocate(count_)) return false;
  std::uint32_t* byName = byName_.get();
  for (std::uint32_t r = 0; r < count_; ++r) byName[r] = r;
  std::sort(byName, byName + count_, [records](std::uint32_t a, std::uint32_t b) {
    const int names = CompareNames(records[a].name, records[b].name);
    if (names != 0) return names < 0;
    const std::int32_t offsetA = static_cast<std::int32_t>(records[a].offset.get());
    const std::int32_t offsetB = static_cast<std::int32_t>(records[b].offset.get());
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
  std::memcpy(key, pattern, patternLength);
  if (directory) key[patternLength] = '/';
  key[keyLength] = '\0';

  const PakEntry* records = records_;
  const std::uint32_t* end = byName_.get() + count_;
  const std::uint32_t* at = std::lower_bound(static_cast<const std::uint32_t*>(byName_.get()), end, key,
                                             [records](std::uint32_t r, const char* k) {
                                               return CompareNames(records[r].name, k) < 0;
                                             });
  if (directory) {
    // Names that begin with the key follow each other in this order.
    for (; at != end && SameNameBytes(records[*at].name, key, keyLength); ++at) removal->Queue(*at);
    return;
  }
  for (; at != end && CompareNames(records[*at].name, key) == 0; ++at)
    if (removal->Queue(*at)) return;
}

}  // namespace pak
