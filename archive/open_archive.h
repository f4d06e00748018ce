// Opening an archive exclusively and mapping it whole; releasing it again.
#pragma once

#include <cstdint>

#include "archive/archive_view.h"
#include "archive/pak_format.h"
#include "hostapi/outcome.h"
#include "platform/platform.h"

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

// Opens the archive: goes on with every field valid. A 0-byte file opened
// read-only stops with TRUE, nothing open and no message: an archive without
// entries. Every failure stops with FALSE and its message under the caption
// MsgPakArchive; what was opened stays with the owner, which closes it after
// the message has been shown.
Outcome OpenArchive(const char* archiveName, OpenedArchive* archive, const OpenMode& mode);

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
