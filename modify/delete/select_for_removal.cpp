// SelectForRemoval and the name index it searches.
#include "modify/delete/select_for_removal.h"

#include <algorithm>
#include <cstring>

namespace pak {

namespace {

// Byte order of names within their 56-byte fields; a name that is a prefix of
// another sorts first. A key is zero-terminated within PakNameSize + 1 bytes.
int CompareNames(const char* a, const char* b) { return std::strncmp(a, b, PakNameSize); }

bool StartsWith(const char* name, const char* key, std::size_t keyLength) {
  return std::strncmp(name, key, keyLength) == 0;
}

}  // namespace

bool NameIndex::Build(const Removal& removal, const PakEntry* records) {
  count_ = removal.RecordCount();
  records_ = records;
  if (!byName_.Allocate(count_)) return false;
  std::memcpy(byName_.get(), removal.DataOrder(), std::size_t{count_} * sizeof(std::uint32_t));
  std::stable_sort(byName_.get(), byName_.get() + count_, [records](std::uint32_t a, std::uint32_t b) {
    return CompareNames(records[a].name, records[b].name) < 0;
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
  const std::uint32_t* at = std::lower_bound(static_cast<const std::uint32_t*>(byName_.get()), end, key, [records](std::uint32_t r, const char* k) {
    return CompareNames(records[r].name, k) < 0;
  });
  if (directory) {
    // Names that begin with the key follow each other in byte order.
    for (; at != end && StartsWith(records[*at].name, key, keyLength); ++at) removal->Queue(*at);
  } else if (at != end && CompareNames(records[*at].name, key) == 0) {
    removal->Queue(*at);
  }
}

}  // namespace pak
