// SelectForRemoval: a selected name looked up among the records by name.
#include "modify/delete/select_for_removal.h"

#include <cstring>


namespace pak {

void SelectForRemoval(const RecordsByShownName& names, const char* pattern, std::size_t patternLength,
                      bool directory, Removal* removal) {
  // The key: the pattern, and for a directory the '/' that must follow it.
  char key[PakNameSize + 1];
  const std::size_t keyLength = patternLength + (directory ? 1 : 0);
  if (keyLength > PakNameSize) return;  // longer than any name
  std::memcpy(key, pattern, patternLength);
  if (directory) key[patternLength] = '/';
  key[keyLength] = '\0';

  const std::uint32_t end = names.Count();
  std::uint32_t at = names.FirstNotBelow(key);
  if (directory) {
    // Names that begin with the key follow each other in this order.
    for (; at != end && std::strncmp(names.NameAt(at), key, keyLength) == 0; ++at)
      removal->Queue(names.Record(at));
    return;
  }
  for (; at != end && std::strcmp(names.NameAt(at), key) == 0; ++at)
    if (removal->Queue(names.Record(at))) return;
}

}  // namespace pak
