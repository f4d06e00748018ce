// Squeezing the working copy and writing the directory back after a
// completed or an interrupted removal.
#include <cstring>

#include "archive/archive_view.h"
#include "modify/removal/removal.h"

namespace pak {

namespace {

// Copies the squeezed directory into the view at `offset` and records it in
// the header. The removal has left room for it there inside the file.
void WriteDirectory(const PakEntry* records, OpenedArchive* archive, std::uint32_t offset,
                    std::uint32_t length) {
  CopyIntoView(ViewOf(*archive), offset, records, length);
  archive->header.dirOffset = offset;
  archive->header.dirLength = length;
  WritePakHeader(archive->view, archive->header);
}

}  // namespace

std::uint32_t Removal::SqueezeDirectory() {
  PakEntry* records = WorkingRecords();
  std::uint32_t kept = 0;
  // Whole records only: N archive records and the old-directory record.
  for (std::uint32_t r = 0; r <= recordCount_; ++r) {
    if (removed_[r]) continue;
    if (kept != r) std::memcpy(&records[kept], &records[r], PakEntrySize);
    ++kept;
  }
  return kept * PakEntrySize;
}

void Removal::FinishCompleted(OpenedArchive* archive) {
  const std::uint32_t length = SqueezeDirectory();
  WriteDirectory(Records(), archive, dataEnd_, length);
  copy_.Release();
  // The file can only be cut once no mapping of it is open. Where the pointer
  // cannot be set (from 2 GiB up), cutting would cut at the old pointer and
  // lose the archive: the file keeps its size, with the directory in place.
  UnmapArchive(archive);
  if (SetFilePointer(archive->fileHandle, static_cast<LONG>(dataEnd_ + length), nullptr,
                     FILE_BEGIN) != INVALID_SET_FILE_POINTER)
    SetEndOfFile(archive->fileHandle);
}

void Removal::WriteBackInterrupted(OpenedArchive* archive) {
  BYTE& oldDirectoryRemoved = removed_[recordCount_];
  if (!oldDirectoryRemoved) {
    // The old directory area is intact and at least as long as the new directory.
    oldDirectoryRemoved = 1;
    const std::uint32_t length = SqueezeDirectory();
    WriteDirectory(Records(), archive, archive->header.dirOffset, length);
  } else {
    // At least the old directory's length lies free between DataEnd() and
    // the data not reached yet.
    const std::uint32_t length = SqueezeDirectory();
    WriteDirectory(Records(), archive, dataEnd_, length);
  }
  copy_.Release();
}

}  // namespace pak
