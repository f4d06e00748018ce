// SelectForRemoval and the name index it searches.
#include "modify/select_for_removal.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte order of names within their 56-byte fields; a name that is a prefix of
// another sorts first. A key is zero-terminated within PakNameSize + 1 bytes.
int CompareNames(const char* a, const char* b) { return std::strncmp(a, b, PakNameSize); }

bool StartsWith(const char* name, const char* key, std::size_t keyLength) {
  return std::strncmp(name, key, keyLength) == 0;
}

}  // namespace

bool BuildNameIndex(NameIndex* index, const DataOrderList& order, const PakEntry* records) {
  *index = NameIndex{};
  const std::uint64_t bytes = std::uint64_t{order.count} * sizeof(std::uint32_t);
  void* block = HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(bytes ? bytes : 1));
  if (block == nullptr) return false;
  index->records = static_cast<std::uint32_t*>(block);
  index->count = order.count;
  std::memcpy(index->records, order.records, static_cast<std::size_t>(bytes));
  std::stable_sort(index->records, index->records + index->count,
                   [records](std::uint32_t a, std::uint32_t b) {
                     return CompareNames(records[a].name, records[b].name) < 0;
                   });
  return true;
}

void DestroyNameIndex(NameIndex* index) {
  if (index->records != nullptr) HeapFree(GetProcessHeap(), 0, index->records);
  *index = NameIndex{};
}

void SelectForRemoval(const char* pattern, std::size_t patternLength, bool directory,
                      const NameIndex& index, const PakEntry* records, RemovalList* removal) {
  // The key: the pattern, and for a directory the '/' that must follow it.
  char key[PakNameSize + 1];
  const std::size_t keyLength = patternLength + (directory ? 1 : 0);
  if (keyLength > PakNameSize) return;  // longer than any name
  std::memcpy(key, pattern, patternLength);
  if (directory) key[patternLength] = '/';
  key[keyLength] = '\0';

  std::uint32_t* end = index.records + index.count;
  std::uint32_t* at = std::lower_bound(index.records, end, key, [records](std::uint32_t r, const char* k) {
    return CompareNames(records[r].name, k) < 0;
  });
  if (directory) {
    // Names that begin with the key follow each other in byte order.
    for (; at != end && StartsWith(records[*at].name, key, keyLength); ++at) QueueForRemoval(removal, *at);
  } else if (at != end && CompareNames(records[*at].name, key) == 0) {
    QueueForRemoval(removal, *at);
  }
}
