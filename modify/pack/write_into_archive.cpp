// Writing the added files into the archive: the free-space question, the
// removal of replaced entries, one resize, one read per file into the view,
// the directory kept current behind the data, and every early stop.
#include "modify/pack/write_into_archive.h"

#include <cstring>

#include "modify/pack/pack_names.h"
#include "plugin/host/load_message.h"

namespace pak {

namespace {

// Archives written by packing stay below 2 GiB: a larger size cannot be set
// through a signed 32-bit file pointer, and one that does not fit 32 bits
// would wrap and cut the file short of its data.
constexpr std::uint64_t MaxArchiveSize = 0x7FFFFFFFu;

// The bytes requested from a file: its reported size truncated toward zero.
// Nothing for a size that is not positive; sizes from 4 GiB up are held at
// 4 GiB, which no archive can take.
std::uint64_t RequestedBytes(double size) {
  if (!(size >= 1.0)) return 0;
  if (size >= 4294967296.0) return 4294967296u;
  return static_cast<std::uint64_t>(size);
}

// A size of the host's (a double) as the 32-bit amount the progress display takes.
DWORD ProgressAmount(double size) {
  if (!(size > 0.0)) return 0;
  if (size >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<DWORD>(size);
}

// The archive name up to its last '\', which must have something before it.
bool FindArchiveDirectory(const char* archiveName, char* directory) {
  const char* last = std::strrchr(archiveName, '\\');
  if (last == nullptr || last == archiveName) return false;
  const std::size_t length = static_cast<std::size_t>(last - archiveName);
  if (length >= MAX_PATH) return false;
  std::memcpy(directory, archiveName, length);
  directory[length] = '\0';
  return true;
}

// Moves the file pointer to `offset` from the start, with a high part so that
// offsets from 2 GiB up (in an archive that is already that large) work.
bool SetFilePosition(HANDLE file, std::uint64_t offset) {
  LONG high = static_cast<LONG>(offset >> 32);
  SetLastError(ERROR_SUCCESS);
  const DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
  return low != INVALID_SET_FILE_POINTER || GetLastError() == ERROR_SUCCESS;
}

void WriteHeader(BYTE* view, std::uint32_t dirOffset, std::uint32_t dirLength) {
  WritePakHeader(view, PakHeader{PakMagic, dirOffset, dirLength});
}

// The new size could not be set or mapped: the view and the mapping are
// closed. The squeezed directory goes behind the compacted data with a fresh
// header, written through the file, and the file is cut behind it. Nothing
// is added; the replaced entries are gone.
void RecoverFromResizeFailure(OpenedArchive* archive, const PakEntry* records, std::uint32_t dataEnd,
                              std::uint32_t length) {
  const HANDLE file = archive->fileHandle;
  DWORD written = 0;
  // A write goes nowhere unless the pointer got to its place.
  if (SetFilePosition(file, dataEnd)) WriteFile(file, records, length, &written, nullptr);
  BYTE header[PakHeaderSize];
  WriteHeader(header, dataEnd, length);
  if (SetFilePosition(file, 0)) WriteFile(file, header, PakHeaderSize, &written, nullptr);
  if (SetFilePosition(file, static_cast<std::uint64_t>(dataEnd) + length)) SetEndOfFile(file);
}

// Unmaps the view and closes the mapping, sets the file to `size` bytes and
// maps it whole again. False on the first failure, with view and mapping
// closed.
bool ResizeArchive(OpenedArchive* archive, std::uint64_t size) {
  UnmapArchive(archive);
  if (size > MaxArchiveSize) return false;
  if (SetFilePointer(archive->fileHandle, static_cast<LONG>(size), nullptr, FILE_BEGIN) ==
      INVALID_SET_FILE_POINTER)
    return false;
  if (!SetEndOfFile(archive->fileHandle)) return false;
  archive->mappingHandle =
      CreateFileMappingA(archive->fileHandle, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  if (archive->mappingHandle == nullptr) return false;
  archive->view = static_cast<BYTE*>(MapViewOfFile(archive->mappingHandle, FILE_MAP_WRITE, 0, 0, 0));
  if (archive->view == nullptr) {
    UnmapArchive(archive);
    return false;
  }
  archive->size = size;
  return true;
}

// The directory that the header names lies at `directory`, `length` bytes
// long. Reads each file of the add list with one ReadFile into the view at
// *pos and appends its record to the directory, keeping the header's length
// current. Returns MsgNone when every file is in, else the message of the
// stop: a source that cannot be opened or read, or the user stopping.
MessageId AddFiles(PackWork* work, HostServices* host, const char* sourceDirectory,
                   std::uint32_t directory, std::uint32_t* length, std::uint32_t* pos) {
  BYTE* const view = work->archive.view;
  char progress[MAX_PATH];
  JoinText(progress, sizeof progress, LoadMessage(MsgAddingPrefix), "");
  const std::size_t progressLead = std::strlen(progress);
  const std::size_t nameStart = std::strlen(sourceDirectory) + 1;

  AddList& list = work->addList;
  for (list.cursor = list.head; list.cursor != nullptr; list.cursor = list.cursor->next) {
    const AddItem& item = *list.cursor;
    const std::size_t pathLength = std::strlen(item.sourcePath);
    JoinText(progress + progressLead, sizeof progress - progressLead,
             item.sourcePath + (nameStart < pathLength ? nameStart : pathLength), "");
    host->SetProgressText(progress);

    const HANDLE source =
        item.pathTooLong ? INVALID_HANDLE_VALUE
                         : CreateFileA(item.sourcePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                       nullptr);
    if (source == INVALID_HANDLE_VALUE) return MsgCannotOpenSource;
    // The space reserved in front of the directory holds every requested byte.
    DWORD read = 0;
    const BOOL readDone = ReadFile(source, view + *pos,
                                   static_cast<DWORD>(RequestedBytes(item.size)), &read, nullptr);
    CloseHandle(source);
    if (!readDone) return MsgCannotReadSource;

    PakEntry& record = *reinterpret_cast<PakEntry*>(view + directory + *length);
    record.offset.set(*pos);
    record.size.set(read);
    std::memcpy(record.name, item.archiveName, std::strlen(item.archiveName) + 1);
    *length += PakEntrySize;
    work->archive.header.dirLength = *length;
    WritePakHeader(view, work->archive.header);
    *pos += read;

    if (host->StepProgress(ProgressAmount(item.size)) == 0) return MsgUserBreak;
  }
  return MsgNone;
}

// Moves the directory down behind the data copied so far and cuts the file
// behind it.
void StopWhileAdding(OpenedArchive* archive, std::uint32_t directory, std::uint32_t length,
                     std::uint32_t pos) {
  std::memmove(archive->view + pos, archive->view + directory, length);
  WriteHeader(archive->view, pos, length);
  UnmapArchive(archive);
  if (SetFilePosition(archive->fileHandle, static_cast<std::uint64_t>(pos) + length))
    SetEndOfFile(archive->fileHandle);
}

}  // namespace

BOOL WriteIntoArchive(PackWork* work, HostServices* host, ProgressDisplay* progress,
                      const char* archiveName, const char* sourceDirectory) {
  OpenedArchive& archive = work->archive;
  Removal& removal = work->removal;

  char archiveDirectory[MAX_PATH];
  if (!FindArchiveDirectory(archiveName, archiveDirectory)) {
    ReportMessage(host, MsgAddingCaption, MsgUnexpectedPackName, StyleError);
    return FALSE;
  }
  if (host->CheckFreeSpace(archiveDirectory, work->addTotal, LoadMessage(MsgAddingCaption)) == 0)
    return FALSE;

  // Room for the kept records and one per added file; a replaced record's
  // place is taken by its replacement.
  const std::uint32_t extraRecords = work->addList.count - removal.QueuedCount() + 1;
  if (!removal.CopyDirectory(archive, extraRecords)) {
    progress->End();
    ReportMessage(host, MsgAddingCaption, MsgNoMemoryForIndexes, StyleError);
    return FALSE;
  }

  if (work->replacedTotal != 0.0) host->SetProgressText(LoadMessage(MsgDeletingOverwritten));
  host->SetProgressTotal(work->replacedTotal + work->addTotal);

  if (removal.Remove(archive.view, host, work->prefixLength) == RemoveResult::Interrupted) {
    removal.WriteBackInterrupted(&archive);
    progress->End();
    ReportMessage(host, MsgAddingCaption, MsgUserBreak, StyleNotice);
    return TRUE;
  }
  const std::uint32_t dataEnd = removal.DataEnd();
  std::uint32_t length = removal.SqueezeDirectory();

  // Sizes are summed wide: the space reserved for the data is what the reads
  // may fill, so no read reaches the directory and no size wraps.
  std::uint64_t reserved = 0;
  for (const AddItem* item = work->addList.head; item != nullptr; item = item->next)
    reserved += RequestedBytes(item->size);
  const std::uint64_t newSize = dataEnd + reserved + length +
                                static_cast<std::uint64_t>(PakEntrySize) * work->addList.count;
  if (!ResizeArchive(&archive, newSize)) {
    RecoverFromResizeFailure(&archive, removal.Records(), dataEnd, length);
    progress->End();
    CloseArchive(&archive);
    ReportMessage(host, MsgAddingCaption, MsgCannotResize, StyleError);
    return TRUE;
  }

  // From here every offset lies below 2 GiB.
  const std::uint32_t directory = static_cast<std::uint32_t>(dataEnd + reserved);
  std::memcpy(archive.view + directory, removal.Records(), length);
  archive.header = PakHeader{PakMagic, directory, length};
  WritePakHeader(archive.view, archive.header);

  host->SetProgressText(LoadMessage(MsgAddingFiles));
  std::uint32_t pos = dataEnd;
  const MessageId stop = AddFiles(work, host, sourceDirectory, directory, &length, &pos);
  if (stop != MsgNone) {
    StopWhileAdding(&archive, directory, length, pos);
    ReportMessage(host, MsgAddingCaption, stop, stop == MsgUserBreak ? StyleNotice : StyleError);
  }
  return TRUE;
}

}  // namespace pak
