// UnpackOneFile: finds one entry by its exact name and writes it directly into
// the target directory under its own file name.
#include "extract/unpack_one_file.h"

#include <cstring>

#include "archive/name_conversion.h"
#include "archive/open_archive.h"
#include "archive/shown_name.h"
#include "extract/write_entry_file.h"
#include "hostapi/outcome.h"

namespace pak {

namespace {

// The first entry in directory order whose name, as the listing shows it,
// is key[0 .. length), or null.
const PakEntry* FindEntry(const OpenedArchive& archive, const char* key, std::size_t length) {
  char stored[ShownNameSize];
  const std::uint32_t count = EntryCount(archive.header);
  for (std::uint32_t index = 0; index < count; ++index) {
    const PakEntry* entry = ArchiveEntry(archive, index);
    if (EntryShownKey(*entry, stored) == length && std::memcmp(stored, key, length) == 0)
      return entry;
  }
  return nullptr;
}

// Finds the entry of the converted name, compared as the listing shows
// both, and writes it into the target directory: the directory and one '\',
// always added, then the entry's own name behind its last separator. No entry of that name stops with FALSE and no message; a directory
// that leaves no room behind it is a target file that cannot be created.
Outcome ExtractNamedEntry(HostServices* host, const OpenedArchive& archive, const char* entryPath,
                          const char* targetDirectory) {
  // A path whose archive form does not fit the buffer is longer than any
  // entry name, so it finds nothing.
  char nameBuffer[MAX_PATH];
  const ArchiveFormPath name = HostToArchivePath(entryPath, std::strlen(entryPath),
                                                 HostPathVariant::EntryPath, nameBuffer,
                                                 sizeof nameBuffer);
  const std::size_t keyLength = name.fits ? ShownNameKey(nameBuffer, name.length, nameBuffer) : 0;
  const PakEntry* found = name.fits ? FindEntry(archive, nameBuffer, keyLength) : nullptr;
  if (found == nullptr) return Outcome::Stop(FALSE);

  TargetPath target;
  const std::size_t targetLength = std::strlen(targetDirectory);
  if (targetLength + 1 >= MAX_PATH)
    return Outcome::Failure(MsgExtractingCaption, MsgCannotCreateTargetFile);
  std::memcpy(target.text, targetDirectory, targetLength);
  target.text[targetLength] = '\\';
  target.text[targetLength + 1] = '\0';
  target.prefixLength = targetLength + 1;

  const std::size_t fileName = LastComponentStart(found->name, EntryNameLength(*found));
  return WriteEntryFile(host, archive, *found, found->name + fileName, &target);
}

}  // namespace

BOOL UnpackOneFile(HostServices* host, const char* archiveName, const char* entryPath,
                   const char* targetDirectory) {
  OpenedArchive archive;
  Outcome outcome = OpenArchive(archiveName, &archive, ReadOnlyMode);
  if (outcome.GoesOn()) outcome = ExtractNamedEntry(host, archive, entryPath, targetDirectory);
  return Conclude(host, outcome);
}

}  // namespace pak
