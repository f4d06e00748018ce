// UnpackArchive: collects the entries of the selected names and extracts them
// through a temporary directory.
#include "extract/unpack_archive.h"

#include <cstring>

#include "archive/name_chars.h"
#include "archive/selected_names.h"
#include "extract/extract_via_temp_directory.h"

namespace pak {

namespace {

// Walks the directory for one selected name (prefix and name, archive form;
// a '\' in either name taken as '/'). A directory takes every entry below
// it, in directory order; an entry of exactly its name is a file the host
// shows beside it and is passed over. A file takes the first entry of
// exactly its name.
void ChooseSelectedEntries(const OpenedArchive& archive, FileIndexArray* indexes,
                           const SelectedName& selected) {
  if (selected.length > PakNameSize) return;  // longer than any entry name
  char pattern[PakNameSize + 1];
  FoldSeparators(selected.pattern, selected.length, pattern);
  char name[PakNameSize + 1];
  const std::uint32_t count = EntryCount(archive.header);
  for (std::uint32_t index = 0; index < count; ++index) {
    const PakEntry& entry = *ArchiveEntry(archive, index);
    const std::size_t nameLength = EntryNameLength(entry);
    if (nameLength < selected.length) continue;
    FoldSeparators(entry.name, nameLength, name);
    if (std::memcmp(name, pattern, selected.length) != 0) continue;
    if (nameLength == selected.length) {
      if (selected.directory) continue;
      indexes->Choose(index);
      return;
    }
    if (selected.directory && name[selected.length] == '/') indexes->Choose(index);
  }
}

}  // namespace

BOOL UnpackArchive(HostServices* host, const char* archiveName, const char* targetDirectory,
                   const char* currentPath, SelectionEnumerator enumerator,
                   EnumeratorContext context) {
  Extraction extraction(host, archiveName, targetDirectory);
  const Outcome outcome = BeginExtraction(&extraction);
  if (outcome.GoesOn()) {
    SelectedNames names(currentPath, enumerator, context);
    for (SelectedName selected; names.Next(&selected);)
      ChooseSelectedEntries(extraction.archive, &extraction.indexes, selected);
    extraction.total = names.Total();
    extraction.prefixLength = names.PrefixLength();
  }
  return ExtractViaTempDirectory(&extraction, outcome);
}

}  // namespace pak
