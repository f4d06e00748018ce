// UnpackArchive: collects the entries of the selected names and extracts them
// through a temporary directory.
#include "extract/unpack_archive.h"

#include <cstring>

#include "archive/name_conversion.h"
#include "archive/open_archive.h"
#include "extract/extract_via_temp_directory.h"
#include "extract/file_index_array.h"
#include "plugin/host/load_message.h"

namespace {

// Walks the directory for one selected name (base path and name, archive
// form). A directory takes every entry below it, in directory order; an entry
// of exactly its name is a file the host shows beside it and is passed over.
// A file takes the first entry of exactly its name.
void ChooseSelectedEntries(const OpenedArchive& archive, FileIndexArray* indexes,
                           const char* combined, std::size_t combinedLength, bool directory) {
  const std::uint32_t count = EntryCount(archive.header);
  for (std::uint32_t index = 0; index < count; ++index) {
    const PakEntry& entry = *ArchiveEntry(archive, index);
    const std::size_t nameLength = EntryNameLength(entry);
    if (nameLength < combinedLength || std::memcmp(entry.name, combined, combinedLength) != 0)
      continue;
    if (nameLength == combinedLength) {
      if (directory) continue;
      ChooseEntry(indexes, index);
      return;
    }
    if (directory && entry.name[combinedLength] == '/') ChooseEntry(indexes, index);
  }
}

}  // namespace

BOOL UnpackArchive(HostServices* host, const char* archiveName, const char* targetDirectory,
                   const char* currentPath, SelectionEnumerator enumerator,
                   EnumeratorContext context) {
  OpenedArchive archive;
  const int opened = OpenArchive(archiveName, &archive, host, ReadOnlyMode);
  if (opened == OpenFailed) return FALSE;
  if (opened == OpenEmptyFile) return TRUE;

  FileIndexArray indexes;
  if (!AllocateFileIndexArray(&indexes, EntryCount(archive.header))) {
    ReportMessage(host, MsgExtractingCaption, MsgNoMemoryForIndexes, StyleError);
    CloseArchive(&archive);
    return FALSE;
  }

  host->BeginProgress(LoadMessage(MsgExtractingCaption));
  host->SetProgressText(LoadMessage(MsgCreatingFileList));

  // The base path: the current directory in archive form with its '/'. When it
  // does not fit the buffer, it is longer than any entry name and no selected
  // name can match; the same holds for a base path and name that do not fit.
  char nameBuffer[MAX_PATH];
  const int baseLength = HostToArchivePath(currentPath, std::strlen(currentPath),
                                           HostPathVariant::CurrentPath, nameBuffer,
                                           sizeof nameBuffer);
  double total = 0.0;
  for (;;) {
    int directoryFlag = 0;
    double size = 0.0;
    const char* name = enumerator(0, &directoryFlag, &size, context);
    if (name == nullptr) break;
    total += size;
    if (baseLength < 0) continue;
    const int nameLength =
        HostToArchivePath(name, std::strlen(name), HostPathVariant::SelectedName,
                          nameBuffer + baseLength, sizeof nameBuffer - baseLength);
    if (nameLength < 0) continue;
    ChooseSelectedEntries(archive, &indexes, nameBuffer,
                          static_cast<std::size_t>(baseLength + nameLength), directoryFlag != 0);
  }

  return ExtractViaTempDirectory(host, archiveName, targetDirectory, &archive, &indexes, total,
                                 baseLength < 0 ? 0 : baseLength, nullptr);
}
