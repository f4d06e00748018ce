// UnpackArchive: collects the entries of the selected names and extracts them
// through a temporary directory.
#include "extract/unpack_archive.h"

#include "archive/selected_names.h"
#include "extract/extract_via_temp_directory.h"
#include "extract/selected_entries.h"

namespace pak {

BOOL UnpackArchive(HostServices* host, const char* archiveName, const char* targetDirectory,
                   const char* currentPath, SelectionEnumerator enumerator,
                   EnumeratorContext context) {
  Extraction extraction(host, archiveName, targetDirectory);
  SelectedEntries entries;
  Outcome outcome = BeginExtraction(&extraction);
  // The index is built only once BeginExtraction let the outcome go on, because Build reads the
  // header and records of extraction.archive.
  if (outcome.GoesOn() && !entries.Build(extraction.archive))
    outcome = Outcome::Failure(MsgExtractingCaption, MsgNoMemoryForIndexes);
  if (outcome.GoesOn()) {
    SelectedNames names(currentPath, enumerator, context);
    // Next drives the enumeration; Total and PrefixLength are read only after it has returned
    // false, when the selection is used up.
    for (SelectedName selected; names.Next(&selected);) entries.Choose(selected, &extraction.indexes);
    extraction.total = names.Total();
    extraction.prefixLength = names.PrefixLength();
  }
  // Reached on every path: a stopped outcome is handed on too, with no entries chosen.
  return ExtractViaTempDirectory(&extraction, outcome);
}

}  // namespace pak
