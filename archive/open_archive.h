// Opening an archive exclusively and mapping it whole; releasing it again.
#pragma once

#include <cstdint>

#include "archive/pak_format.h"
#include "platform/platform.h"

struct HostServices;

// How an archive is opened: access of the file, protection of the mapping,
// access of the view.
struct OpenMode {
  DWORD access;
  DWORD protection;
  DWORD viewAccess;
};

extern const OpenMode ReadOnlyMode;
extern const OpenMode ReadWriteMode;

// An archive opened by one call of an entry point, for the length of that call.
struct OpenedArchive {
  HANDLE fileHandle;                   // the archive file, opened without sharing
  HANDLE mappingHandle;                // unnamed mapping of the whole file
  BYTE* view;                          // the whole file; the header is at view + 0
  WIN32_FILE_ATTRIBUTE_DATA fileData;  // attributes, times and size as opened
  PakHeader header;                    // copy of the validated header
  std::uint64_t size;                  // bytes in the view; bounds every read
};

// Results of OpenArchive.
enum OpenResult : int { OpenFailed = 0, OpenDone = 1, OpenEmptyFile = 2 };

// Opens `archiveName` in `mode`. OpenFailed: one message has been shown and
// nothing is open. OpenDone: every field is valid. OpenEmptyFile: a 0-byte file
// opened read-only; nothing is open and nothing was shown.
int OpenArchive(const char* archiveName, OpenedArchive* archive, HostServices* host,
                const OpenMode& mode);

// Unmaps the view, closes the mapping, closes the file.
void CloseArchive(OpenedArchive* archive);

// The directory record `index` in the view (index below EntryCount).
inline PakEntry* ArchiveEntry(const OpenedArchive& archive, std::uint32_t index) {
  return reinterpret_cast<PakEntry*>(archive.view + archive.header.dirOffset +
                                     static_cast<std::uint64_t>(index) * PakEntrySize);
}

// True when the entry's data lie inside the archive file.
inline bool EntryDataInside(const OpenedArchive& archive, const PakEntry& entry) {
  return RangeInside(archive.size, entry.offset.get(), entry.size.get());
}
