// UnpackWholeArchive: prepares the masks, chooses every entry that one of them
// matches and extracts the chosen entries through a temporary directory.
#include "extract/unpack_whole_archive.h"

#include "archive/name_chars.h"
#include "archive/open_archive.h"
#include "extract/extract_via_temp_directory.h"
#include "extract/file_index_array.h"
#include "extract/parse_mask_list.h"
#include "hostapi/load_message.h"
#include "hostapi/progress_display.h"

namespace pak {

namespace {

// Offers each entry to the masks in table order until one matches, so that
// it is chosen at most once and extraction follows directory order. Returns
// the sum of the chosen entries' sizes.
double ChooseMatchingEntries(HostServices* host, const OpenedArchive& archive,
                             const MaskTable& masks, int maskCount, FileIndexArray* indexes) {
  double total = 0.0;
  const std::uint32_t count = EntryCount(archive.header);
  for (std::uint32_t index = 0; index < count; ++index) {
    const PakEntry& entry = *ArchiveEntry(archive, index);
    // The host reads the name up to its zero, which a full name field lacks,
    // and sees '/' for a '\' stored in it.
    char name[PakNameSize + 1];
    const std::size_t nameLength = EntryNameLength(entry);
    FoldSeparators(entry.name, nameLength, name);

    // A '.' in the part behind the last '/'.
    int hasDot = 0;
    for (const char* p = name; *p != '\0'; ++p) {
      if (*p == '/') hasDot = 0;
      if (*p == '.') hasDot = 1;
    }

    for (int k = 0; k < maskCount; ++k) {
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
  const int maskCount = ParseMaskList(&maskTable, masks, host);
  if (maskCount == 0) {
    ReportMessage(host, MsgPakArchive, MsgLowMemory, StyleError);
    return FALSE;
  }

  OpenedArchive archive;
  FileIndexArray indexes;
  BOOL result = FALSE;
  if (!BeginExtraction(host, archiveName, &archive, &indexes, &result)) return result;

  ProgressDisplay progress(host, MsgExtractingCaption);
  host->SetProgressText(LoadMessage(MsgCreatingFileList));
  const double total = ChooseMatchingEntries(host, archive, maskTable, maskCount, &indexes);
  // The masks are not needed any more: freed before the array and the archive.
  maskTable.Release();

  return ExtractViaTempDirectory(host, archiveName, targetDirectory, &archive, &indexes, &progress,
                                 total, 0);
}

}  // namespace pak
