// SelectForRemoval and the name index it searches.
#include "modify/select_for_removal.h"

#include <algorithm>
#include <cstring>

namespace {

// A record's name as the bytes up to its terminator, within its field.
struct Name {
  const char* text;
  std::size_t length;
};

Name NameOf(const PakEntry& record) { return Name{record.name, EntryNameLength(record)}; }

// Byte order of names; a name that is a prefix of another sorts first.
int CompareNames(const Name& a, const Name& b) {
  const std::size_t common = a.length < b.length ? a.length : b.length;
  const int c = std::memcmp(a.text, b.text, common);
  if (c != 0) return c;
  return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
}

bool StartsWith(const Name& name, const Name& prefix) {
  return name.length >= prefix.length && std::memcmp(name.text, prefix.text, prefix.length) == 0;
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
                     return CompareNames(NameOf(records[a]), NameOf(records[b])) < 0;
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
  const Name wanted{key, keyLength};

  std::uint32_t* end = index.records + index.count;
  std::uint32_t* at = std::lower_bound(index.records, end, wanted, [records](std::uint32_t r, const Name& k) {
    return CompareNames(NameOf(records[r]), k) < 0;
  });
  if (directory) {
    // Names that begin with the key follow each other in byte order.
    for (; at != end && StartsWith(NameOf(records[*at]), wanted); ++at) QueueForRemoval(removal, *at);
  } else if (at != end && CompareNames(NameOf(records[*at]), wanted) == 0) {
    QueueForRemoval(removal, *at);
  }
}
