// The sizes, the resizing and the copy of one source file that both orders
// of writing a pack share.
#include "modify/pack/archive_growth.h"

#include <cstring>

#include "hostapi/load_message.h"
#include "modify/pack/pack_names.h"

namespace pak {

namespace {

// Moves the file pointer to `offset` from the start, with a high part so that
// offsets from 2 GiB up (in an archive that is already that large) work.
bool SetFilePosition(HANDLE file, std::uint64_t offset) {
  LONG high = static_cast<LONG>(offset >> 32);
  SetLastError(ERROR_SUCCESS);
  const DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
  return low != INVALID_SET_FILE_POINTER || GetLastError() == ERROR_SUCCESS;
}

}  // namespace

bool ReservedBytes(const AddList& list, double addTotal, std::uint64_t* reserved) {
  *reserved = 0;
  if (!FitsU32(addTotal)) return false;
  for (const AddItem* item = list.head; item != nullptr; item = item->next) {
    if (!FitsU32(item->size)) return false;
    *reserved += RequestedBytes(item->size);
  }
  return true;
}

bool SetFileSize(HANDLE file, std::uint64_t size) {
  return SetFilePosition(file, size) && SetEndOfFile(file) != FALSE;
}

bool MapArchiveAgain(OpenedArchive* archive) {
  archive->mappingHandle =
      CreateFileMappingA(archive->fileHandle, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  if (archive->mappingHandle != nullptr)
    archive->view = static_cast<BYTE*>(MapViewOfFile(archive->mappingHandle, FILE_MAP_WRITE, 0, 0, 0));
  if (archive->view != nullptr) return true;
  UnmapArchive(archive);
  return false;
}

bool GrowArchive(OpenedArchive* archive, std::uint64_t size) {
  const std::uint64_t oldSize = archive->size;
  UnmapArchive(archive);
  if (!SetFileSize(archive->fileHandle, size)) return false;
  if (!MapArchiveAgain(archive)) {
    SetFileSize(archive->fileHandle, oldSize);
    return false;
  }
  archive->size = size;
  return true;
}

AddingText::AddingText(const char* sourceDirectory) {
  JoinText(text_, sizeof text_, LoadMessage(MsgAddingPrefix), "");
  lead_ = std::strlen(text_);
  nameStart_ = std::strlen(sourceDirectory) + 1;
}

const char* AddingText::For(const AddItem& item) {
  const std::size_t pathLength = std::strlen(item.sourcePath);
  JoinText(text_ + lead_, sizeof text_ - lead_,
           item.sourcePath + (nameStart_ < pathLength ? nameStart_ : pathLength), "");
  return text_;
}

Outcome CopySource(AddItem* item, ArchiveView view, std::uint32_t pos, DWORD* read) {
  *read = 0;
  HANDLE source = item->source;
  item->source = INVALID_HANDLE_VALUE;
  if (source == INVALID_HANDLE_VALUE && !item->pathTooLong)
    source = CreateFileA(item->sourcePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (source == INVALID_HANDLE_VALUE) return Outcome::Failure(MsgAddingCaption, MsgCannotOpenSource);
  // The space reserved for the new data holds every requested byte; a failed
  // read leaves what it wrote to the next file.
  const ViewSpan space = ViewRange(view, pos, RequestedBytes(item->size));
  const BOOL readDone = space && ReadFile(source, space.bytes, space.length, read, nullptr);
  CloseHandle(source);
  if (!readDone) return Outcome::Failure(MsgAddingCaption, MsgCannotReadSource);
  return Outcome::GoOn();
}

}  // namespace pak
