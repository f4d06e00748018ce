// ExtractViaTempDirectory: temporary directory, free space, one progress step
// per entry, and the move into the target directory.
#include "extract/extract_via_temp_directory.h"

#include <cstring>

#include "extract/write_entry_file.h"
#include "plugin/host/load_message.h"

namespace {

void ReleaseAll(OpenedArchive* archive, FileIndexArray* indexes, char* maskTable) {
  if (maskTable != nullptr) HeapFree(GetProcessHeap(), 0, maskTable);
  FreeFileIndexArray(indexes);
  CloseArchive(archive);
}

void ReportExtractFailure(HostServices* host, unsigned textId, int style) {
  ReportMessage(host, MsgExtractingCaption, textId, style);
}

// Copies at most what fits behind `length` characters of line[MAX_PATH].
void AppendToLine(char* line, std::size_t length, const char* text, std::size_t textLength) {
  if (textLength > MAX_PATH - 1 - length) textLength = MAX_PATH - 1 - length;
  std::memcpy(line + length, text, textLength);
  line[length + textLength] = '\0';
}

}  // namespace

BOOL ExtractViaTempDirectory(HostServices* host, const char* archiveName,
                             const char* targetDirectory, OpenedArchive* archive,
                             FileIndexArray* indexes, double total, int leaveOff,
                             char* maskTable) {
  // A unique name in the target directory; the call creates the file.
  char tempPath[MAX_PATH];
  if (GetTempFileNameA(targetDirectory, "Wox", 0, tempPath) == 0) {
    host->EndProgress();
    ReportExtractFailure(host, MsgCannotObtainTempName, StyleError);
    ReleaseAll(archive, indexes, maskTable);
    return FALSE;
  }

  // The file becomes a directory of the same name, which must leave room
  // for the '\' and an entry name behind it.
  const std::size_t tempLength = std::strlen(tempPath);
  if (!DeleteFileA(tempPath) || tempLength + 2 > MAX_PATH || !CreateDirectoryA(tempPath, nullptr)) {
    host->EndProgress();
    ReportExtractFailure(host, MsgCannotCreateTempDirectory, StyleError);
    ReleaseAll(archive, indexes, maskTable);
    return FALSE;
  }

  // With its '\', the prefix of every written path and what the host is given.
  tempPath[tempLength] = '\\';
  tempPath[tempLength + 1] = '\0';
  const int prefixLength = static_cast<int>(tempLength + 1);

  // The host tells the user itself when the space does not suffice.
  if (host->CheckFreeSpace(tempPath, total, LoadMessage(MsgExtractingCaption)) == 0) {
    host->EndProgress();
    ReleaseAll(archive, indexes, maskTable);
    host->RemoveDirectoryTree(tempPath);
    return FALSE;
  }

  host->SetProgressTotal(total);
  char line[MAX_PATH];
  const char* prefix = LoadMessage(MsgExtractingPrefix);
  AppendToLine(line, 0, prefix, std::strlen(prefix));
  const std::size_t lineStart = std::strlen(line);

  // In the order the entries were chosen.
  int failure = 0;
  bool stopped = false;
  for (DWORD i = 1; i <= indexes->elements[0]; ++i) {
    const PakEntry* entry = ArchiveEntry(*archive, indexes->elements[i]);
    const std::size_t nameLength = EntryNameLength(*entry);
    std::size_t skipped = static_cast<std::size_t>(leaveOff);
    if (skipped > nameLength) skipped = nameLength;
    AppendToLine(line, lineStart, entry->name + skipped, nameLength - skipped);
    host->SetProgressText(line);

    failure = WriteEntryFile(entry->name + skipped, tempPath, prefixLength, entry, host,
                             archive->view, archive->size);
    tempPath[prefixLength] = '\0';
    if (failure != 0) break;

    if (host->StepProgress(entry->size.get()) == 0) {
      stopped = true;
      break;
    }
  }

  host->EndProgress();
  if (stopped) {
    // The user's stop: nothing reaches the target directory.
    ReportExtractFailure(host, MsgUserBreak, StyleNotice);
    ReleaseAll(archive, indexes, maskTable);
    host->RemoveDirectoryTree(tempPath);
    return FALSE;
  }
  if (failure != 0) {
    // A writer failure: what was written before it still reaches the target
    // directory; the archive is released before the move.
    ReportExtractFailure(host, static_cast<unsigned>(failure), StyleError);
    ReleaseAll(archive, indexes, maskTable);
    if (host->MoveTree(tempPath, targetDirectory, tempPath, archiveName) != 0)
      host->RemoveDirectoryTree(tempPath);
    return TRUE;
  }
  // All written: the archive stays open while the host moves the tree.
  if (host->MoveTree(tempPath, targetDirectory, tempPath, archiveName) != 0)
    host->RemoveDirectoryTree(tempPath);
  ReleaseAll(archive, indexes, maskTable);
  return TRUE;
}
