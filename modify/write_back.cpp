// Writing the squeezed directory back after a completed or an interrupted removal.
#include <cstring>

#include "modify/removal.h"
#include "plugin/host/host_interface.h"
#include "plugin/host/load_message.h"

namespace {

// Copies the squeezed directory into the view at `offset` and records it in the header.
void WriteDirectory(const WorkingDirectory& working, OpenedArchive* archive, std::uint32_t offset,
                    std::uint32_t length) {
  std::memcpy(archive->view + offset, working.entries, length);
  archive->header.dirOffset = offset;
  archive->header.dirLength = length;
  WritePakHeader(archive->view, archive->header);
}

}  // namespace

void FinishCompletedRemoval(WorkingDirectory* working, OpenedArchive* archive,
                            std::uint32_t dataEnd) {
  const std::uint32_t length = SqueezeDirectory(working);
  WriteDirectory(*working, archive, dataEnd, length);
  FreeWorkingDirectory(working);
  UnmapViewOfFile(archive->view);
  CloseHandle(archive->mappingHandle);
  archive->view = nullptr;
  archive->mappingHandle = nullptr;
  // The file can only be cut once no mapping of it is open. Where the pointer
  // cannot be set (from 2 GiB up), cutting would cut at the old pointer and
  // lose the archive: the file keeps its size, with the directory in place.
  if (SetFilePointer(archive->fileHandle, static_cast<LONG>(dataEnd + length), nullptr,
                     FILE_BEGIN) != INVALID_SET_FILE_POINTER)
    SetEndOfFile(archive->fileHandle);
}

void WriteBackAfterInterruption(WorkingDirectory* working, OpenedArchive* archive,
                                HostServices* host, std::uint32_t dataEnd, unsigned captionId) {
  BYTE& oldDirectoryRemoved = working->removed[working->recordCount];
  if (!oldDirectoryRemoved) {
    // The old directory area is intact and at least as long as the new directory.
    oldDirectoryRemoved = 1;
    const std::uint32_t length = SqueezeDirectory(working);
    WriteDirectory(*working, archive, archive->header.dirOffset, length);
  } else {
    // At least the old directory's length lies free between dataEnd and the
    // data not reached yet.
    const std::uint32_t length = SqueezeDirectory(working);
    WriteDirectory(*working, archive, dataEnd, length);
  }
  FreeWorkingDirectory(working);
  host->EndProgress();
  ReportMessage(host, captionId, MsgUserBreak, StyleNotice);
  CloseArchive(archive);
}
