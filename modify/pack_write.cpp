// Writing the added files into the archive: the free-space question, the
// removal of replaced entries, one resize, one read per file into the view,
// the directory kept current behind the data, and every early stop.
#include "modify/pack_write.h"

#include <cstring>

#include "modify/pack_names.h"
#include "plugin/host/load_message.h"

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

void EndWithoutChange(PackWork* work, HostServices* host) {
  host->EndProgress();
  CloseArchive(&work->archive);
  DestroyPackLists(work);
}

// The new size could not be set or mapped: the view and the mapping are
// closed. The squeezed directory goes behind the compacted data with a fresh
// header, written through the file, and the file is cut behind it. Nothing
// is added; the replaced entries are gone.
void RecoverFromResizeFailure(PackWork* work, HostServices* host, WorkingDirectory* working,
                              std::uint32_t dataEnd, std::uint32_t length) {
  const HANDLE file = work->archive.fileHandle;
  DWORD written = 0;
  // A write goes nowhere unless the pointer got to its place.
  if (SetFilePosition(file, dataEnd)) WriteFile(file, working->entries, length, &written, nullptr);
  BYTE header[PakHeaderSize];
  WriteHeader(header, dataEnd, length);
  if (SetFilePosition(file, 0)) WriteFile(file, header, PakHeaderSize, &written, nullptr);
  if (SetFilePosition(file, static_cast<std::uint64_t>(dataEnd) + length)) SetEndOfFile(file);

  host->EndProgress();
  FreeWorkingDirectory(working);
  CloseHandle(file);
  work->archive.fileHandle = INVALID_HANDLE_VALUE;
  ReportMessage(host, MsgAddingCaption, MsgCannotResize, StyleError);
  DestroyPackLists(work);
}

// Unmaps the view and closes the mapping, sets the file to `size` bytes and
// maps it whole again. False on the first failure, with view and mapping
// closed.
bool ResizeArchive(OpenedArchive* archive, std::uint64_t size) {
  UnmapViewOfFile(archive->view);
  CloseHandle(archive->mappingHandle);
  archive->view = nullptr;
  archive->mappingHandle = nullptr;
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
    CloseHandle(archive->mappingHandle);
    archive->mappingHandle = nullptr;
    return false;
  }
  archive->size = size;
  return true;
}

// The directory that the header names lies at `directory`, `length` bytes
// long. Reads each file of the add list with one ReadFile into the view at
// *pos and appends its record to the directory, keeping the header's length
// current. Returns 0 when every file is in, else the message of the stop:
// a source that cannot be opened or read, or the user stopping.
unsigned AddFiles(PackWork* work, HostServices* host, const char* sourceDirectory,
                  std::uint32_t directory, std::uint32_t* length, std::uint32_t* pos) {
  BYTE* const view = work->archive.view;
  char progress[MAX_PATH];
  JoinText(progress, sizeof progress, LoadMessage(MsgAddingPrefix), "");
  const std::size_t progressPrefix = std::strlen(progress);
  const std::size_t nameStart = std::strlen(sourceDirectory) + 1;

  AddList& list = work->addList;
  for (list.cursor = list.head; list.cursor != nullptr; list.cursor = list.cursor->next) {
    const AddItem& item = *list.cursor;
    const std::size_t pathLength = std::strlen(item.sourcePath);
    JoinText(progress + progressPrefix, sizeof progress - progressPrefix,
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
  return 0;
}

// Moves the directory down behind the data copied so far, cuts the file
// behind it and reports the stop.
void StopWhileAdding(PackWork* work, HostServices* host, WorkingDirectory* working, unsigned stop,
                     std::uint32_t directory, std::uint32_t length, std::uint32_t pos) {
  OpenedArchive& archive = work->archive;
  std::memmove(archive.view + pos, archive.view + directory, length);
  WriteHeader(archive.view, pos, length);
  UnmapViewOfFile(archive.view);
  CloseHandle(archive.mappingHandle);
  if (SetFilePosition(archive.fileHandle, static_cast<std::uint64_t>(pos) + length))
    SetEndOfFile(archive.fileHandle);
  ReportMessage(host, MsgAddingCaption, stop, stop == MsgUserBreak ? StyleNotice : StyleError);
  FreeWorkingDirectory(working);
  host->EndProgress();
  CloseHandle(archive.fileHandle);
  DestroyPackLists(work);
}

}  // namespace

BOOL WriteIntoArchive(PackWork* work, HostServices* host, const char* archiveName,
                      const char* sourceDirectory) {
  OpenedArchive& archive = work->archive;

  char archiveDirectory[MAX_PATH];
  if (!FindArchiveDirectory(archiveName, archiveDirectory)) {
    ReportMessage(host, MsgAddingCaption, MsgUnexpectedPackName, StyleError);
    EndWithoutChange(work, host);
    return FALSE;
  }

  if (host->CheckFreeSpace(archiveDirectory, work->addTotal, LoadMessage(MsgAddingCaption)) == 0) {
    EndWithoutChange(work, host);
    return FALSE;
  }

  // Room for the kept records and one per added file; a replaced record's
  // place is taken by its replacement.
  WorkingDirectory working = {};
  const std::uint32_t extraRecords = work->addList.count - work->removal.count + 1;
  if (!CreateWorkingDirectory(&working, archive, extraRecords)) {
    host->EndProgress();
    ReportMessage(host, MsgAddingCaption, MsgNoMemoryForIndexes, StyleError);
    CloseArchive(&archive);
    DestroyPackLists(work);
    return FALSE;
  }

  if (work->replacedTotal != 0.0) host->SetProgressText(LoadMessage(MsgDeletingOverwritten));
  host->SetProgressTotal(work->replacedTotal + work->addTotal);

  AddOldDirectoryRecord(&working, &work->order, &work->removal);
  std::uint32_t dataEnd = 0;
  const int removed = RemoveEntries(work->removal, work->order, &working, archive.view, host,
                                    &dataEnd, working.recordCount,
                                    static_cast<std::uint32_t>(work->prefixLength));
  if (removed == RemoveInterrupted) {
    WriteBackAfterInterruption(&working, &archive, host, dataEnd, MsgAddingCaption);
    DestroyPackLists(work);
    return TRUE;
  }

  std::uint32_t length = SqueezeDirectory(&working);

  // Sizes are summed wide: the space reserved for the data is what the reads
  // may fill, so no read reaches the directory and no size wraps.
  std::uint64_t reserved = 0;
  for (const AddItem* item = work->addList.head; item != nullptr; item = item->next)
    reserved += RequestedBytes(item->size);
  const std::uint64_t newSize = dataEnd + reserved + length +
                                static_cast<std::uint64_t>(PakEntrySize) * work->addList.count;
  if (!ResizeArchive(&archive, newSize)) {
    RecoverFromResizeFailure(work, host, &working, dataEnd, length);
    return TRUE;
  }

  // From here every offset lies below 2 GiB.
  const std::uint32_t directory = static_cast<std::uint32_t>(dataEnd + reserved);
  std::memcpy(archive.view + directory, working.entries, length);
  archive.header = PakHeader{PakMagic, directory, length};
  WritePakHeader(archive.view, archive.header);

  host->SetProgressText(LoadMessage(MsgAddingFiles));
  std::uint32_t pos = dataEnd;
  const unsigned stop = AddFiles(work, host, sourceDirectory, directory, &length, &pos);
  if (stop != 0) {
    StopWhileAdding(work, host, &working, stop, directory, length, pos);
    return TRUE;
  }

  FreeWorkingDirectory(&working);
  host->EndProgress();
  CloseArchive(&archive);
  DestroyPackLists(work);
  return TRUE;
}
