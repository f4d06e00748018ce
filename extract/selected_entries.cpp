// SelectedEntries: the index, and what a directory or a file name takes.
#include "extract/selected_entries.h"

#include <algorithm>
#include <cstring>

namespace pak {

bool SelectedEntries::Build(const OpenedArchive& archive) {
  const std::uint32_t count = EntryCount(archive.header);
  const PakEntry* records = count > 0 ? ArchiveEntry(archive, 0) : nullptr;
  if (!byName_.Build(count, records, AmongEqualNames::DirectoryOrder) ||
      !open_.Allocate(count) || !below_.Allocate(count))
    return false;
  return true;
}

void SelectedEntries::Choose(const SelectedName& selected, FileIndexArray* indexes) {
  if (selected.length > PakNameSize) return;  // longer than any name
  const std::uint32_t end = byName_.Count();
  if (!selected.directory) {
    const std::uint32_t at = byName_.FirstNotBelow(selected.pattern);
    if (at != end && std::strcmp(byName_.NameAt(at), selected.pattern) == 0)
      indexes->Choose(byName_.Record(at));
    return;
  }
  // The names below the directory begin with its key and '/', and follow
  // each other in name order. What a directory took is chosen already: a
  // directory selected again passes over it.
  char key[PakNameSize + 2];
  std::memcpy(key, selected.pattern, selected.length);
  key[selected.length] = '/';
  key[selected.length + 1] = '\0';
  const std::size_t keyLength = selected.length + 1;
  std::uint32_t taken = 0;
  for (std::uint32_t at = open_.From(byName_.FirstNotBelow(key));
       at != end && std::strncmp(byName_.NameAt(at), key, keyLength) == 0;
       at = open_.From(at + 1)) {
    below_[taken++] = byName_.Record(at);
    open_.Take(at);
  }
  std::sort(below_.get(), below_.get() + taken);
  for (std::uint32_t i = 0; i < taken; ++i) indexes->Choose(below_[i]);
}

}  // namespace pak
