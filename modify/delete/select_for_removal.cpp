// SelectForRemoval: a selected name looked up among the records by name.
#include "modify/delete/select_for_removal.h"

#include <cstring>

namespace pak {

void SelectForRemoval(const RecordsByShownName& names, OpenPositions* open, const char* pattern,
                      std::size_t patternLength, bool directory, Removal* removal) {
  // The key: the pattern, and for a directory the '/' that must follow it.
  char key[PakNameSize + 1];
  const std::size_t keyLength = patternLength + (directory ? 1 : 0);
  if (keyLength > PakNameSize) return;  // longer than any name
  std::memcpy(key, pattern, patternLength);
  if (directory) key[patternLength] = '/';
  key[keyLength] = '\0';

  // Every record is queued here, so the open positions are exactly the
  // records not queued yet.
  const std::uint32_t end = names.Count();
  const std::uint32_t first = names.FirstNotBelow(key);
  if (directory) {
    // Names that begin with the key follow each other in this order.
    for (std::uint32_t at = open->From(first);
         at != end && std::strncmp(names.NameAt(at), key, keyLength) == 0; at = open->From(at + 1)) {
      removal->Queue(names.Record(at));
      open->Take(at);
    }
    return;
  }
  const std::uint32_t at = open->From(first);
  if (at != end && std::strcmp(names.NameAt(at), key) == 0) {
    removal->Queue(names.Record(at));
    open->Take(at);
  }
}

}  // namespace pak
