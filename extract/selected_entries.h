// SelectedEntries: the entries that the selected names of an extraction take,
// found through one index of the directory per call.
#pragma once

#include <cstdint>

#include "archive/heap_array.h"
#include "archive/open_archive.h"
#include "archive/open_positions.h"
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
  RecordsByShownName byName_;
  OpenPositions open_;              // positions no directory has taken yet
  HeapArray<std::uint32_t> below_;  // the records one directory takes
};

}  // namespace pak
