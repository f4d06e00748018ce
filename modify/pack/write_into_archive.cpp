// The steps of writing the added files into the archive: the room on disk,
// the checks that keep every replaced entry (sources, new size, growth), the
// removal of replaced entries, one read per file into the view, the
// directory kept current behind the data, and every early stop.
#include "modify/pack/write_into_archive.h"

#include <cstring>

#include "modify/pack/pack_names.h"
#include "hostapi/load_message.h"

namespace pak {

namespace {

// Archives written by packing stay below 2 GiB: a larger size cannot be set
// through a signed 32-bit file pointer.
constexpr std::uint64_t MaxArchiveSize = 0x7FFFFFFFu;

// A reported size or total that fits 32 bits, as the bytes requested.
bool FitsU32(double size) { return size >= 0.0 && size < 4294967296.0; }

// The bytes requested from a file: its reported size truncated toward zero.
DWORD RequestedBytes(double size) { return static_cast<DWORD>(size); }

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

// Cuts (or grows) the file at `size`; the view and the mapping are closed.
bool SetFileSize(HANDLE file, std::uint64_t size) {
  return SetFilePosition(file, size) && SetEndOfFile(file) != FALSE;
}

// The size of the archive after a complete pack, summed wide: the compacted
// data, the space reserved for every requested byte, the kept records and
// one record per added file, in *size. False when a reported size or the
// total does not fit 32 bits or the archive would reach 2 GiB.
bool NewArchiveSize(const PackWork& work, std::uint64_t* size, std::uint64_t* reserved) {
  *reserved = 0;
  if (!FitsU32(work.addTotal)) return false;
  for (const AddItem* item = work.addList.head; item != nullptr; item = item->next) {
    if (!FitsU32(item->size)) return false;
    *reserved += RequestedBytes(item->size);
  }
  *size = work.removal.PredictedDataEnd() + *reserved + work.removal.KeptDirectoryLength() +
          std::uint64_t{PakEntrySize} * work.addList.count;
  return *size <= MaxArchiveSize;
}

// Opens every file of the add list for reading as its copy will, and closes
// it again: a file that replaces an entry must be there before that entry
// goes.
bool SourcesOpen(const AddList& list) {
  for (const AddItem* item = list.head; item != nullptr; item = item->next) {
    if (item->pathTooLong) return false;
    const HANDLE source =
        CreateFileA(item->sourcePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (source == INVALID_HANDLE_VALUE) return false;
    CloseHandle(source);
  }
  return true;
}

// Grows the file to `size` before anything is removed, so that no resize can
// fail once entries are gone: unmaps, sets the size and maps the whole file
// again. On a failure the file gets its old size back and stays unmapped.
bool GrowArchive(OpenedArchive* archive, std::uint64_t size) {
  const std::uint64_t oldSize = archive->size;
  UnmapArchive(archive);
  if (!SetFileSize(archive->fileHandle, size)) return false;
  archive->mappingHandle =
      CreateFileMappingA(archive->fileHandle, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  if (archive->mappingHandle != nullptr)
    archive->view = static_cast<BYTE*>(MapViewOfFile(archive->mappingHandle, FILE_MAP_WRITE, 0, 0, 0));
  if (archive->view == nullptr) {
    UnmapArchive(archive);
    SetFileSize(archive->fileHandle, oldSize);
    return false;
  }
  archive->size = size;
  return true;
}

// The adding: the directory that the header names lies at `directory`,
// `length` bytes long. Reads each file with one ReadFile into the view at
// `pos` and appends its record to the directory, keeping the header's
// length current. After a stop (the user's, during the removal or here, or
// a source that cannot be opened or read any more) only the files that
// replace an entry are added, and no further stop is heeded.
class Adding {
 public:
  Adding(PackWork* work, HostServices* host, std::uint32_t directory, std::uint32_t length,
         std::uint32_t pos, bool stopped)
      : work_(work), host_(host), directory_(directory), length_(length), pos_(pos),
        userBreak_(stopped) {}

  void AddAll(const char* sourceDirectory) {
    char progress[MAX_PATH];
    JoinText(progress, sizeof progress, LoadMessage(MsgAddingPrefix), "");
    const std::size_t lead = std::strlen(progress);
    const std::size_t nameStart = std::strlen(sourceDirectory) + 1;

    AddList& list = work_->addList;
    for (list.cursor = list.head; list.cursor != nullptr; list.cursor = list.cursor->next) {
      const AddItem& item = *list.cursor;
      if (Stopped() && !item.replaces) continue;
      const std::size_t pathLength = std::strlen(item.sourcePath);
      JoinText(progress + lead, sizeof progress - lead,
               item.sourcePath + (nameStart < pathLength ? nameStart : pathLength), "");
      host_->SetProgressText(progress);
      const Outcome added = AddFile(item);
      if (!added.GoesOn()) {
        // The first failure is the one reported.
        if (failure_.GoesOn()) failure_ = added;
        continue;
      }
      if (host_->StepProgress(RequestedBytes(item.size)) == 0) userBreak_ = true;
    }
  }

  bool Stopped() const { return userBreak_ || !failure_.GoesOn(); }
  // The first source that failed, else MsgUserBreak after the user's stop;
  // once the removal has begun the call returns TRUE.
  Outcome Stop() const {
    const Outcome stop = !failure_.GoesOn()
                             ? failure_.WithResult(TRUE)
                             : Outcome::Stop(TRUE, MsgAddingCaption, MsgUserBreak, StyleNotice);
    return stop.BeforeDisplayEnds();
  }

  // Moves the directory down behind the data copied so far and cuts the file
  // behind it.
  void CloseGap() {
    OpenedArchive& archive = work_->archive;
    MoveInView(ViewOf(archive), pos_, directory_, length_);
    WritePakHeader(archive.view, PakHeader{PakMagic, pos_, length_});
    UnmapArchive(&archive);
    SetFileSize(archive.fileHandle, std::uint64_t{pos_} + length_);
  }

 private:
  Outcome AddFile(const AddItem& item) {
    const HANDLE source =
        item.pathTooLong ? INVALID_HANDLE_VALUE
                         : CreateFileA(item.sourcePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                       nullptr);
    if (source == INVALID_HANDLE_VALUE)
      return Outcome::Failure(MsgAddingCaption, MsgCannotOpenSource);
    // The space reserved in front of the directory holds every requested
    // byte; a failed read leaves what it wrote to the next file.
    const ArchiveView view = ViewOf(work_->archive);
    const ViewSpan space = ViewRange(view, pos_, RequestedBytes(item.size));
    PakEntry* const slot = RecordAt(view, std::uint64_t{directory_} + length_);
    DWORD read = 0;
    const BOOL readDone =
        space && slot != nullptr && ReadFile(source, space.bytes, space.length, &read, nullptr);
    CloseHandle(source);
    if (!readDone) return Outcome::Failure(MsgAddingCaption, MsgCannotReadSource);

    PakEntry& record = *slot;
    record.offset.set(pos_);
    record.size.set(read);
    std::memcpy(record.name, item.archiveName, std::strlen(item.archiveName) + 1);
    length_ += PakEntrySize;
    work_->archive.header.dirLength = length_;
    WritePakHeader(view.base, work_->archive.header);
    pos_ += read;
    return Outcome::GoOn();
  }

  PackWork* work_;
  HostServices* host_;
  std::uint32_t directory_;
  std::uint32_t length_;
  std::uint32_t pos_;
  bool userBreak_;
  Outcome failure_ = Outcome::GoOn();  // the first source that could not be opened or read
};

}  // namespace

Outcome CheckRoom(PackWork* work, HostServices* host, const char* archiveName) {
  char archiveDirectory[MAX_PATH];
  if (!FindArchiveDirectory(archiveName, archiveDirectory))
    return Outcome::Failure(MsgAddingCaption, MsgUnexpectedPackName).BeforeDisplayEnds();
  // The new data and the directory's growth.
  const double needed = work->addTotal + double{PakEntrySize} * work->addList.count;
  if (host->CheckFreeSpace(archiveDirectory, needed, LoadMessage(MsgAddingCaption)) == 0)
    return Outcome::Stop(FALSE);
  return Outcome::GoOn();
}

Outcome PrepareToWrite(PackWork* work) {
  // Room for the kept records and one per added file; a replaced record's
  // place is taken by its replacement.
  const std::uint32_t extraRecords = work->addList.count - work->removal.QueuedCount() + 1;
  if (!work->removal.CopyDirectory(work->archive, extraRecords))
    return Outcome::Failure(MsgAddingCaption, MsgNoMemoryForIndexes);

  if (!NewArchiveSize(*work, &work->newSize, &work->reserved))
    return Outcome::Failure(MsgAddingCaption, MsgCannotResize);
  if (work->removal.QueuedCount() != 0 && !SourcesOpen(work->addList))
    return Outcome::Failure(MsgAddingCaption, MsgCannotOpenSource);
  if (work->newSize > work->archive.size && !GrowArchive(&work->archive, work->newSize))
    return Outcome::Failure(MsgAddingCaption, MsgCannotResize);
  return Outcome::GoOn();
}

Outcome RemoveReplaced(PackWork* work, HostServices* host) {
  if (work->replacedTotal != 0.0) host->SetProgressText(LoadMessage(MsgDeletingOverwritten));
  host->SetProgressTotal(work->replacedTotal + work->addTotal);
  work->stopped = work->removal.Remove(work->archive, host, work->prefixLength,
                                       StopRule::FinishRemoval);
  return Outcome::GoOn();
}

Outcome AddFiles(PackWork* work, HostServices* host, const char* sourceDirectory) {
  OpenedArchive& archive = work->archive;
  Removal& removal = work->removal;
  // The kept records, then the new ones, behind the space for the new data.
  // Every offset lies below 2 GiB.
  const std::uint32_t dataEnd = removal.DataEnd();
  const std::uint32_t length = removal.SqueezeDirectory();
  const std::uint32_t directory = static_cast<std::uint32_t>(dataEnd + work->reserved);
  CopyIntoView(ViewOf(archive), directory, removal.Records(), length);
  archive.header = PakHeader{PakMagic, directory, length};
  WritePakHeader(archive.view, archive.header);

  host->SetProgressText(LoadMessage(MsgAddingFiles));
  Adding adding(work, host, directory, length, dataEnd, work->stopped);
  adding.AddAll(sourceDirectory);
  if (adding.Stopped()) {
    adding.CloseGap();
    return adding.Stop();
  }
  if (archive.size > work->newSize) {
    // The file was larger than the archive has become: cut it behind the
    // directory. A cut that fails leaves unreferenced bytes behind it.
    UnmapArchive(&archive);
    SetFileSize(archive.fileHandle, work->newSize);
  }
  return Outcome::GoOn();
}

}  // namespace pak
