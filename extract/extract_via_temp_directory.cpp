// The start of an extraction of several entries, and ExtractViaTempDirectory:
// temporary directory, free space, one progress step per entry, and the move
// into the target directory.
#include "extract/extract_via_temp_directory.h"

#include <cstring>

#include "archive/shown_name.h"
#include "extract/write_entry_file.h"
#include "hostapi/load_message.h"

namespace pak {

namespace {

// The temporary directory; its path, with its '\', is the prefix of every
// written path and what the host is given.
struct TempDirectory {
  TargetPath path;
  bool made = false;
};

// Copies at most what fits behind `length` characters of line[MAX_PATH].
void AppendToLine(char* line, std::size_t length, const char* text, std::size_t textLength) {
  if (textLength > MAX_PATH - 1 - length) textLength = MAX_PATH - 1 - length;
  std::memcpy(line + length, text, textLength);
  line[length + textLength] = '\0';
}

// Names a unique directory in the target directory and makes it; its path
// then ends with '\'.
Outcome MakeTempDirectory(const char* targetDirectory, TempDirectory* temp) {
  char* const path = temp->path.text;
  // The call creates the file, which becomes a directory of the same name.
  if (GetTempFileNameA(targetDirectory, "Wox", 0, path) == 0)
    return Outcome::Failure(MsgExtractingCaption, MsgCannotObtainTempName);
  // The path must leave room for the '\' and an entry name behind it.
  const std::size_t length = std::strlen(path);
  if (!DeleteFileA(path) || length + 2 > MAX_PATH || !CreateDirectoryA(path, nullptr))
    return Outcome::Failure(MsgExtractingCaption, MsgCannotCreateTempDirectory);
  path[length] = '\\';
  path[length + 1] = '\0';
  temp->path.prefixLength = length + 1;
  temp->made = true;
  return Outcome::GoOn();
}

// The host's answer about free space; a 0 stops without a message of ours.
Outcome CheckFreeSpace(const Extraction& extraction, const TempDirectory& temp) {
  if (extraction.host->CheckFreeSpace(temp.path.text, extraction.total,
                                      LoadMessage(MsgExtractingCaption)) == 0)
    return Outcome::Stop(FALSE);
  return Outcome::GoOn();
}

// Writes the chosen entries in order into the temporary directory, one
// progress step each. A writer failure stops with TRUE: what was written
// goes to the host. A step of 0 is the user's stop.
Outcome WriteChosenEntries(const Extraction& extraction, TempDirectory* temp) {
  HostServices* const host = extraction.host;
  host->SetProgressTotal(extraction.total);
  char line[MAX_PATH];
  const char* lead = LoadMessage(MsgExtractingPrefix);
  AppendToLine(line, 0, lead, std::strlen(lead));
  const std::size_t lineStart = std::strlen(line);

  const FileIndexArray& indexes = extraction.indexes;
  for (DWORD i = 1; i <= indexes.Count(); ++i) {
    const PakEntry& entry = *ArchiveEntry(extraction.archive, indexes.Element(i));
    const std::size_t nameLength = EntryNameLength(entry);
    const std::size_t skipped = StoredPositionBehind(entry.name, nameLength, extraction.prefixLength);
    AppendToLine(line, lineStart, entry.name + skipped, nameLength - skipped);
    host->SetProgressText(line);

    const Outcome written =
        WriteEntryFile(host, extraction.archive, entry, entry.name + skipped, &temp->path);
    temp->path.text[temp->path.prefixLength] = '\0';
    if (!written.GoesOn()) return written.WithResult(TRUE);
    if (host->StepProgress(entry.size.get()) == 0)
      return Outcome::Stop(FALSE, MsgExtractingCaption, MsgUserBreak, StyleNotice);
  }
  return Outcome::GoOn();
}

}  // namespace

Outcome BeginExtraction(Extraction* extraction) {
  const Outcome opened = OpenArchive(extraction->archiveName, &extraction->archive, ReadOnlyMode);
  if (!opened.GoesOn()) return opened;
  if (!extraction->indexes.Allocate(EntryCount(extraction->archive.header)))
    return Outcome::Failure(MsgExtractingCaption, MsgNoMemoryForIndexes);
  extraction->progress.Begin(MsgExtractingCaption);
  extraction->host->SetProgressText(LoadMessage(MsgCreatingFileList));
  return Outcome::GoOn();
}

BOOL ExtractViaTempDirectory(Extraction* extraction, Outcome outcome) {
  HostServices* const host = extraction->host;
  TempDirectory temp;
  if (outcome.GoesOn()) outcome = MakeTempDirectory(extraction->targetDirectory, &temp);
  if (outcome.GoesOn()) outcome = CheckFreeSpace(*extraction, temp);
  if (outcome.GoesOn()) outcome = WriteChosenEntries(*extraction, &temp);

  const BOOL result = Conclude(host, outcome, &extraction->progress);
  extraction->indexes.Release();
  // Only a complete run keeps the archive open while the host moves the tree.
  if (!outcome.GoesOn()) CloseArchive(&extraction->archive);
  // Nothing reaches the target directory from a call that returns FALSE.
  const char* const tree = temp.path.text;
  if (temp.made && (result == FALSE || host->MoveTree(tree, extraction->targetDirectory, tree,
                                                      extraction->archiveName) != 0))
    host->RemoveDirectoryTree(tree);
  return result;
}

}  // namespace pak
