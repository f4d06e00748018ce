// SelectedEntries: the entries that the selected names of an extraction take,
// found through one index of the directory per call.
#pragma once

#include <cstdint>

#include "archive/heap_array.h"
#include "archive/open_archive.h"
#include "archive/records_by_shown_name.h"
#include "archive/selected_names.h"
#include "extract/file_index_array.h"

namespace pak {

// Replaces the walk of the whole directory per selected name and keeps its
// order: the names in the order the host yields them; for a directory every
// entry whose key lies below it, in directory order (an entry of exactly its
// name is a file shown beside it and is passed over); for a file its first
// record in directory order. FileIndexArray writes an entry chosen twice once,
// at its first place.
class SelectedEntries {
 public:
  // Indexes the directory of `archive`. False when out of memory.
  bool Build(const OpenedArchive& archive);

  // Appends to `indexes` what the selected name takes.
  void Choose(const SelectedName& selected, FileIndexArray* indexes);

 private:
  // The first position from `position` on that no directory has taken yet.
  std::uint32_t NextOpen(std::uint32_t position);

  RecordsByShownName byName_;
  // Positions in name order that a directory took link onward, so that a
  // directory selected again passes over them at once.
  HeapArray<std::uint32_t> next_;
  HeapArray<std::uint32_t> below_;  // the records one directory takes
};

}  // namespace pak
