// UnpackWholeArchive: prepares the masks, chooses every entry that one of them
// matches and extracts the chosen entries through a temporary directory.
#include "extract/unpack_whole_archive.h"

#include "archive/shown_name.h"
#include "extract/extract_via_temp_directory.h"
#include "extract/parse_mask_list.h"

namespace pak {

namespace {

// Offers each entry to the masks in table order until one matches, so that
// it is chosen at most once and extraction follows directory order. Returns
// the sum of the chosen entries' sizes.
double ChooseMatchingEntries(HostServices* host, const OpenedArchive& archive,
                             const MaskTable& masks, FileIndexArray* indexes) {
  double total = 0.0;
  const std::uint32_t count = EntryCount(archive.header);
  for (std::uint32_t index = 0; index < count; ++index) {
    const PakEntry& entry = *ArchiveEntry(archive, index);
    // The host matches the name as the listing shows it, zero-terminated
    // (a full name field lacks the zero).
    char name[ShownNameSize];
    EntryShownKey(entry, name);

    // A '.' in the part behind the last '/'.
    int hasDot = 0;
    for (const char* p = name; *p != '\0'; ++p) {
      if (*p == '/') hasDot = 0;
      if (*p == '.') hasDot = 1;
    }

    for (std::size_t k = 0; k < masks.Count(); ++k) {
      if (host->MatchMask(name, masks.Slot(k), hasDot) != 0) {
        indexes->Choose(index);
        total += entry.size.get();
        break;
      }
    }
  }
  return total;
}

}  // namespace

BOOL UnpackWholeArchive(HostServices* host, const char* archiveName, const char* masks,
                        const char* targetDirectory) {
  MaskTable maskTable;
  Extraction extraction(host, archiveName, targetDirectory);
  Outcome outcome = ParseMaskList(&maskTable, masks, host);
  if (outcome.GoesOn()) outcome = BeginExtraction(&extraction);
  if (outcome.GoesOn()) {
    extraction.total =
        ChooseMatchingEntries(host, extraction.archive, maskTable, &extraction.indexes);
    // The masks are not needed any more: freed before the array and the archive.
    maskTable.Release();
  }
  return ExtractViaTempDirectory(&extraction, outcome);
}

}  // namespace pak
