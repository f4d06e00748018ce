// UnpackOneFile: finds one entry by its exact name and writes it directly into
// the target directory under its own file name.
#include "extract/unpack_one_file.h"

#include <cstring>

#include "archive/name_conversion.h"
#include "archive/open_archive.h"
#include "extract/write_entry_file.h"
#include "plugin/host/load_message.h"

BOOL UnpackOneFile(HostServices* host, const char* archiveName, const char* entryPath,
                   const char* targetDirectory) {
  OpenedArchive archive;
  const int opened = OpenArchive(archiveName, &archive, host, ReadOnlyMode);
  if (opened == OpenFailed) return FALSE;
  if (opened == OpenEmptyFile) return TRUE;

  // A path whose archive form does not fit the buffer is longer than any
  // entry name, so it finds nothing.
  char nameBuffer[MAX_PATH];
  int lastSlash = -1;
  const int nameLength = HostToArchivePath(entryPath, std::strlen(entryPath),
                                           HostPathVariant::EntryPath, nameBuffer,
                                           sizeof nameBuffer, true, &lastSlash);
  // The file name starts behind the last '/', unless that is the first character.
  const int baseOffset = lastSlash > 0 ? lastSlash + 1 : 0;

  const PakEntry* found = nullptr;
  const std::uint32_t count = EntryCount(archive.header);
  for (std::uint32_t index = 0; nameLength >= 0 && index < count; ++index) {
    const PakEntry* entry = ArchiveEntry(archive, index);
    if (EntryNameLength(*entry) == static_cast<std::size_t>(nameLength) &&
        std::memcmp(entry->name, nameBuffer, static_cast<std::size_t>(nameLength)) == 0) {
      found = entry;
      break;
    }
  }
  if (found == nullptr) {
    CloseArchive(&archive);
    return FALSE;
  }

  // The target directory and one '\', always added; a directory that leaves
  // no room behind it is a target file that cannot be created.
  char pathBuffer[MAX_PATH];
  const std::size_t targetLength = std::strlen(targetDirectory);
  int result = MsgCannotCreateTargetFile;
  if (targetLength + 1 < MAX_PATH) {
    std::memcpy(pathBuffer, targetDirectory, targetLength);
    pathBuffer[targetLength] = '\\';
    pathBuffer[targetLength + 1] = '\0';
    result = WriteEntryFile(found->name + baseOffset, pathBuffer, static_cast<int>(targetLength + 1),
                            found, host, archive.view, archive.size);
  }
  if (result != 0) ReportMessage(host, MsgExtractingCaption, static_cast<unsigned>(result), StyleError);
  CloseArchive(&archive);
  return result == 0 ? TRUE : FALSE;
}
