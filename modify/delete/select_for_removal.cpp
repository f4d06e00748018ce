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
  // records not queued yet. The records a key takes follow each other in
  // this order: every record shown under a file's name, every record whose
  // name begins with a directory's key.
  auto taken = [&](std::uint32_t at) {
    return directory ? std::strncmp(names.NameAt(at), key, keyLength) == 0
                     : std::strcmp(names.NameAt(at), key) == 0;
  };
  const std::uint32_t end = names.Count();
  for (std::uint32_t at = open->From(names.FirstNotBelow(key)); at != end && taken(at);
       at = open->From(at + 1)) {
    removal->Queue(names.Record(at));
    open->Take(at);
  }
}

}  // namespace pak
