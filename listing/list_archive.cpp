// ListArchive: hands the host every directory entry as a file record.
#include "listing/list_archive.h"

#include <cstring>

#include "archive/name_conversion.h"
#include "archive/open_archive.h"
#include "hostapi/host_interface.h"
#include "hostapi/outcome.h"

namespace pak {

namespace {

// Fills the record of one entry and hands it to the host. The name memory
// passes to the host when it accepts the record.
Outcome AddEntry(HostServices* host, HostDirectory* listing, const OpenedArchive& archive,
                   const PakEntry& entry) {
  // A name of 56 characters becomes at most three times as long, so every
  // entry fits this buffer.
  char buffer[MAX_PATH];
  ArchiveToHostTrack track;
  const StoredNamePart whole{entry.name, entry.name, entry.name + EntryNameLength(entry)};
  static_cast<void>(ArchiveToHostPath(whole, buffer, sizeof buffer,
                                      ArchiveToHostRules{}, &track));

  const char* directoryPart = "";
  char* namePart = buffer;
  if (track.lastSeparator != nullptr) {
    *track.lastSeparator = '\0';
    directoryPart = buffer;
    namePart = track.lastSeparator + 1;
  }

  char* name = static_cast<char*>(host->AllocMemory(static_cast<DWORD>(track.nameLength + 1)));
  if (name == nullptr) return Outcome::Failure(MsgPakArchive, MsgLowMemory);
  std::memcpy(name, namePart, track.nameLength + 1);

  // The extension is empty when the name has no '.' or its only leading one.
  char* extension = name + track.nameLength;
  if (track.dotEnd != nullptr) {
    const std::ptrdiff_t d = track.dotEnd - namePart;
    if (d != 1) extension = name + d;
  }

  HostFileRecord record;
  record.name = name;
  record.extension = extension;
  record.size = entry.size.get();
  record.reserved1 = 0;
  record.attributes = archive.fileData.dwFileAttributes;
  record.time = archive.fileData.ftLastWriteTime;
  record.reserved2 = 0;
  record.flags = static_cast<DWORD>(track.nameLength) & 0x1FF;

  if (!listing->AddFileRecord(directoryPart, &record)) {
    host->FreeMemory(name);
    return Outcome::Failure(MsgPakArchive, MsgCannotAddFileInList);
  }
  return Outcome::GoOn();
}

// Every entry in directory order; the first failure ends the listing.
Outcome AddEntries(HostServices* host, HostDirectory* listing, const OpenedArchive& archive) {
  const std::uint32_t count = EntryCount(archive.header);
  for (std::uint32_t index = 0; index < count; ++index) {
    const Outcome added = AddEntry(host, listing, archive, *ArchiveEntry(archive, index));
    if (!added.GoesOn()) return added;
  }
  return Outcome::GoOn();
}

}  // namespace

BOOL ListArchive(HostServices* host, const char* archiveName, HostDirectory* listing) {
  OpenedArchive archive;
  Outcome outcome = OpenArchive(archiveName, &archive, ReadOnlyMode);
  // An open archive, and an empty archive file (which stops with TRUE), clear
  // the host's view; a failed open leaves it as it was.
  if (outcome.Result() == TRUE) listing->ClearListing();
  if (outcome.GoesOn()) outcome = AddEntries(host, listing, archive);
  return Conclude(host, outcome);
}

}  // namespace pak
