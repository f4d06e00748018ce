// What an extraction call is to deliver, entry by entry in the order the
// plug-in writes them, worked out from the stored names with the plug-in's
// own rules: so that pak can name what did not arrive, and ask again for what
// came after an entry that could not be written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/plan/archive_items.h"
#include "tools/reader/archive_file.h"

namespace pakcli {

struct PlannedEntry {
  const StoredEntry* entry;
  std::string key;         // its name as the listing shows it ('/' between components)
  std::size_t baseLength;  // the leading characters of the key that the call leaves off
  bool duplicate;          // an earlier entry of the call has the same key
};


// The entries that PAKUnpackWholeArchive takes for the mask list `masks`.
std::vector<PlannedEntry> PlanByMasks(const ArchiveFile& reader, const std::string& masks);

// The entries that PAKUnpackArchive takes for `items`, selected in the
// directory `parent` (host form).
std::vector<PlannedEntry> PlanBySelection(const ArchiveFile& reader, const std::string& parent,
                                          const std::vector<ArchiveItem>& items);

// A part of a stored name or of a key in host form, as the plug-in writes it
// below its temporary directory and as the listing shows it (the two convert
// alike): '\' between components, ".." as "__$UPDIR". `from` and `to` are
// offsets into the name.
std::string WrittenForm(const std::string& name, std::size_t from, std::size_t to);

// A path in host form without the separators at its end.
std::string TrimmedHostPath(std::string path);

}  // namespace pakcli
