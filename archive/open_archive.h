// Opening an archive exclusively and mapping it whole; releasing it again.
#pragma once

#include <cstdint>

#include "archive/archive_view.h"
#include "archive/pak_format.h"
#include "platform/platform.h"

struct HostServices;

namespace pak {

// How an archive is opened: access of the file, protection of the mapping,
// access of the view, and whether an empty file becomes a new archive.
struct OpenMode {
  DWORD access;
  DWORD protection;
  DWORD viewAccess;
  bool headerForEmptyFile;  // write the header of an archive without entries
};

extern const OpenMode ReadOnlyMode;
extern const OpenMode ReadWriteMode;

// An archive opened by one call of an entry point, for the length of that
// call. It owns what is open: CloseArchive, or the owner's end, releases it.
struct OpenedArchive {
  HANDLE fileHandle = INVALID_HANDLE_VALUE;  // the archive file, opened without sharing
  HANDLE mappingHandle = nullptr;            // unnamed mapping of the whole file
  BYTE* view = nullptr;                      // the whole file; the header at its first byte
  WIN32_FILE_ATTRIBUTE_DATA fileData = {};   // attributes, times and size as opened
  PakHeader header = {};                     // copy of the validated header
  std::uint64_t size = 0;                    // bytes in the view; bounds every read

  OpenedArchive() = default;
  ~OpenedArchive();
  OpenedArchive(const OpenedArchive&) = delete;
  OpenedArchive& operator=(const OpenedArchive&) = delete;
};

enum class OpenResult {
  Failed,     // one message has been shown and nothing is open
  Opened,     // every field is valid
  EmptyFile,  // a 0-byte file opened read-only: nothing is open, nothing shown
};

OpenResult OpenArchive(const char* archiveName, OpenedArchive* archive, HostServices* host,
                       const OpenMode& mode);

// Unmaps the view and closes the mapping; the file stays open, to be resized.
void UnmapArchive(OpenedArchive* archive);

// Unmaps the view, closes the mapping, closes the file: whatever of them is
// still open, in this order.
void CloseArchive(OpenedArchive* archive);

// The view of an opened archive, for the checked access of archive_view.h.
inline ArchiveView ViewOf(const OpenedArchive& archive) { return ArchiveView{archive.view, archive.size}; }

// The directory record `index` (below EntryCount): opening has checked that
// the whole directory lies inside the file, so it is never null there.
inline PakEntry* ArchiveEntry(const OpenedArchive& archive, std::uint32_t index) {
  return DirectoryRecord(ViewOf(archive), archive.header, index);
}

}  // namespace pak
