// UnpackOneFile: finds one entry by its exact name and writes it directly into
// the target directory under its own file name.
#include "extract/unpack_one_file.h"

#include <cstring>

#include "archive/name_chars.h"
#include "archive/name_conversion.h"
#include "archive/open_archive.h"
#include "extract/write_entry_file.h"
#include "hostapi/load_message.h"

namespace pak {

namespace {

// The first entry in directory order whose name is name[0 .. length), a
// stored '\' taken as '/', or null.
const PakEntry* FindEntry(const OpenedArchive& archive, const char* name, std::size_t length) {
  char stored[PakNameSize + 1];
  const std::uint32_t count = EntryCount(archive.header);
  for (std::uint32_t index = 0; index < count; ++index) {
    const PakEntry* entry = ArchiveEntry(archive, index);
    if (EntryNameLength(*entry) != length) continue;
    FoldSeparators(entry->name, length, stored);
    if (std::memcmp(stored, name, length) == 0) return entry;
  }
  return nullptr;
}

// The target directory and one '\', always added, then the entry's file name.
// A directory that leaves no room behind it is a target file that cannot be
// created.
MessageId WriteIntoTarget(HostServices* host, const OpenedArchive& archive, const PakEntry* entry,
                          const char* fileName, const char* targetDirectory) {
  char pathBuffer[MAX_PATH];
  const std::size_t targetLength = std::strlen(targetDirectory);
  if (targetLength + 1 >= MAX_PATH) return MsgCannotCreateTargetFile;
  std::memcpy(pathBuffer, targetDirectory, targetLength);
  pathBuffer[targetLength] = '\\';
  pathBuffer[targetLength + 1] = '\0';
  return WriteEntryFile(fileName, pathBuffer, targetLength + 1, entry, host, archive.view,
                        archive.size);
}

}  // namespace

BOOL UnpackOneFile(HostServices* host, const char* archiveName, const char* entryPath,
                   const char* targetDirectory) {
  OpenedArchive archive;
  switch (OpenArchive(archiveName, &archive, host, ReadOnlyMode)) {
    case OpenResult::Failed: return FALSE;
    case OpenResult::EmptyFile: return TRUE;
    case OpenResult::Opened: break;
  }

  // A path whose archive form does not fit the buffer is longer than any
  // entry name, so it finds nothing.
  char nameBuffer[MAX_PATH];
  int lastSlash = -1;
  const int nameLength = HostToArchivePath(entryPath, std::strlen(entryPath),
                                           HostPathVariant::EntryPath, nameBuffer,
                                           sizeof nameBuffer, true, &lastSlash);
  const PakEntry* found =
      nameLength < 0 ? nullptr : FindEntry(archive, nameBuffer, static_cast<std::size_t>(nameLength));
  // No entry of that name: FALSE without a message.
  if (found == nullptr) return FALSE;

  // The file name starts behind the last '/', unless that is the first character.
  const std::size_t baseOffset = lastSlash > 0 ? static_cast<std::size_t>(lastSlash) + 1 : 0;
  const MessageId failure =
      WriteIntoTarget(host, archive, found, found->name + baseOffset, targetDirectory);
  if (failure != MsgNone) ReportMessage(host, MsgExtractingCaption, failure, StyleError);
  return failure == MsgNone ? TRUE : FALSE;
}

}  // namespace pak
