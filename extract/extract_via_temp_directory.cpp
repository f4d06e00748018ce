// ExtractViaTempDirectory: temporary directory, free space, one progress step
// per entry, and the move into the target directory.
#include "extract/extract_via_temp_directory.h"

#include <cstring>

#include "extract/write_entry_file.h"
#include "hostapi/load_message.h"

namespace pak {

namespace {

// How a run ends; each way has its own message and its own use of the tree.
enum class Ending {
  NoTree,           // the temporary directory could not be named or made
  NoFreeSpace,      // the host has told the user; the tree is removed
  Written,          // every entry written; the tree is moved
  WriterFailed,     // the writer's message; what was written is moved
  UserBreak,        // MsgUserBreak as a notice; the tree is removed
};

// Copies at most what fits behind `length` characters of line[MAX_PATH].
void AppendToLine(char* line, std::size_t length, const char* text, std::size_t textLength) {
  if (textLength > MAX_PATH - 1 - length) textLength = MAX_PATH - 1 - length;
  std::memcpy(line + length, text, textLength);
  line[length + textLength] = '\0';
}

// Names a unique directory in the target directory and makes it; tempPath
// then ends with '\'. MsgNone, or the message of the failure.
MessageId MakeTempDirectory(const char* targetDirectory, char* tempPath, std::size_t* tempLength) {
  // The call creates the file, which becomes a directory of the same name.
  if (GetTempFileNameA(targetDirectory, "Wox", 0, tempPath) == 0) return MsgCannotObtainTempName;
  // The path must leave room for the '\' and an entry name behind it.
  const std::size_t length = std::strlen(tempPath);
  if (!DeleteFileA(tempPath) || length + 2 > MAX_PATH || !CreateDirectoryA(tempPath, nullptr))
    return MsgCannotCreateTempDirectory;
  tempPath[length] = '\\';
  tempPath[length + 1] = '\0';
  *tempLength = length + 1;
  return MsgNone;
}

// Writes the chosen entries in order into the directory at tempPath (which
// ends with '\'), one progress step each. MsgNone, the writer's failure, or
// MsgUserBreak when a step returned 0.
MessageId WriteChosenEntries(HostServices* host, const OpenedArchive& archive,
                             const FileIndexArray& indexes, char* tempPath,
                             std::size_t tempLength, std::size_t prefixLength) {
  char line[MAX_PATH];
  const char* lead = LoadMessage(MsgExtractingPrefix);
  AppendToLine(line, 0, lead, std::strlen(lead));
  const std::size_t lineStart = std::strlen(line);

  for (DWORD i = 1; i <= indexes.Count(); ++i) {
    const PakEntry* entry = ArchiveEntry(archive, indexes.Element(i));
    const std::size_t nameLength = EntryNameLength(*entry);
    const std::size_t skipped = prefixLength < nameLength ? prefixLength : nameLength;
    AppendToLine(line, lineStart, entry->name + skipped, nameLength - skipped);
    host->SetProgressText(line);

    const MessageId failure = WriteEntryFile(entry->name + skipped, tempPath, tempLength, entry,
                                             host, archive.view, archive.size);
    tempPath[tempLength] = '\0';
    if (failure != MsgNone) return failure;
    if (host->StepProgress(entry->size.get()) == 0) return MsgUserBreak;
  }
  return MsgNone;
}

}  // namespace

bool BeginExtraction(HostServices* host, const char* archiveName, OpenedArchive* archive,
                     FileIndexArray* indexes, BOOL* result) {
  *result = FALSE;
  switch (OpenArchive(archiveName, archive, host, ReadOnlyMode)) {
    case OpenResult::Failed: return false;
    case OpenResult::EmptyFile: *result = TRUE; return false;
    case OpenResult::Opened: break;
  }
  if (!indexes->Allocate(EntryCount(archive->header))) {
    ReportMessage(host, MsgExtractingCaption, MsgNoMemoryForIndexes, StyleError);
    return false;
  }
  return true;
}

BOOL ExtractViaTempDirectory(HostServices* host, const char* archiveName,
                             const char* targetDirectory, OpenedArchive* archive,
                             FileIndexArray* indexes, ProgressDisplay* progress, double total,
                             std::size_t prefixLength) {
  // The temporary directory's path, with its '\', is the prefix of every
  // written path and what the host is given.
  char tempPath[MAX_PATH];
  std::size_t tempLength = 0;
  MessageId message = MakeTempDirectory(targetDirectory, tempPath, &tempLength);
  Ending ending = Ending::NoTree;
  if (message == MsgNone) {
    if (host->CheckFreeSpace(tempPath, total, LoadMessage(MsgExtractingCaption)) == 0) {
      ending = Ending::NoFreeSpace;
    } else {
      host->SetProgressTotal(total);
      message = WriteChosenEntries(host, *archive, *indexes, tempPath, tempLength, prefixLength);
      ending = message == MsgNone        ? Ending::Written
               : message == MsgUserBreak ? Ending::UserBreak
                                         : Ending::WriterFailed;
    }
  }

  progress->End();
  if (message != MsgNone)
    ReportMessage(host, MsgExtractingCaption, message,
                  ending == Ending::UserBreak ? StyleNotice : StyleError);
  indexes->Release();
  // Only a complete run keeps the archive open while the host moves the tree.
  if (ending != Ending::Written) CloseArchive(archive);

  switch (ending) {
    case Ending::Written:
    case Ending::WriterFailed:
      if (host->MoveTree(tempPath, targetDirectory, tempPath, archiveName) != 0)
        host->RemoveDirectoryTree(tempPath);
      return TRUE;
    case Ending::NoFreeSpace:
    case Ending::UserBreak:
      // Nothing reaches the target directory.
      host->RemoveDirectoryTree(tempPath);
      return FALSE;
    case Ending::NoTree:
      break;
  }
  return FALSE;
}

}  // namespace pak
