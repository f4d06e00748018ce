// The steps of writing the added files into the archive: the room on disk,
// the order, the checks that keep every replaced entry (sources, new size,
// growth), and the remove-first order: the removal of replaced entries, one
// read per file into the view, the directory kept current behind the data,
// and every early stop.
#include "modify/pack/write_into_archive.h"

#include <cstring>

#include "hostapi/load_message.h"
#include "modify/pack/archive_growth.h"
#include "modify/pack/staged_sources.h"

namespace pak {

namespace {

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

// The size of the archive after a complete pack, summed wide: the compacted
// data, the space reserved for every requested byte, the kept records and
// one record per added file, in *size. False when a reported size or the
// total does not fit 32 bits or the archive would reach 2 GiB.
bool NewArchiveSize(const PackWork& work, std::uint64_t* size, std::uint64_t* reserved) {
  if (!ReservedBytes(work.addList, work.addTotal, reserved)) return false;
  *size = work.removal.PredictedDataEnd() + *reserved + work.removal.KeptDirectoryLength() +
          std::uint64_t{PakEntrySize} * work.addList.count;
  return *size <= MaxArchiveSize;
}

// The largest size of the file when the new data go behind its end first:
// the archive as it is, every requested byte and the whole new directory.
// False when a size does not fit 32 bits.
bool PeakSize(const PackWork& work, std::uint64_t* peak) {
  std::uint64_t reserved = 0;
  if (!ReservedBytes(work.addList, work.addTotal, &reserved)) return false;
  *peak = work.archive.size + reserved + work.removal.KeptDirectoryLength() +
          std::uint64_t{PakEntrySize} * work.addList.count;
  return true;
}

// Before the removal of the remove-first order: opens every file of the add
// list for reading as its copy will; a file that replaces an entry stays
// open without sharing until it is read into its temporary copy. The others
// are closed again.
bool OpenSources(AddList* list) {
  for (AddItem* item = list->head; item != nullptr; item = item->next) {
    if (item->pathTooLong) return false;
    const HANDLE source =
        CreateFileA(item->sourcePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (source == INVALID_HANDLE_VALUE) return false;
    if (item->replaces) item->source = source;
    else CloseHandle(source);
  }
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
         std::uint32_t pos, bool stoppedInRemoval)
      : work_(work), host_(host), directory_(directory), length_(length), pos_(pos),
        removalStop_(stoppedInRemoval) {}

  void AddAll(const char* sourceDirectory) {
    AddingText text(sourceDirectory);
    AddList& list = work_->addList;
    for (list.cursor = list.head; list.cursor != nullptr; list.cursor = list.cursor->next) {
      AddItem& item = *list.cursor;
      if (Skipping() && !item.replaces) {
        leftOut_ = true;
        continue;
      }
      host_->SetProgressText(text.For(item));
      const Outcome added = AddFile(&item);
      if (!added.GoesOn()) {
        // The first failure is the one reported.
        if (failure_.GoesOn()) failure_ = added;
        continue;
      }
      if (host_->StepProgress(RequestedBytes(item.size)) == 0) userBreak_ = true;
    }
  }

  // The call ends short of a complete pack: a source failed, or the user's
  // stop left a file out. A stop that left nothing out (every file behind
  // it replaces an entry) stops nothing: the call completed.
  bool Stopped() const { return !failure_.GoesOn() || ((removalStop_ || userBreak_) && leftOut_); }
  // The first source that failed, else MsgUserBreak after the user's stop;
  // once the removal has begun the call returns TRUE. A stop while adding
  // shows its message before the display ends, a stop during the removal
  // after it, as an interrupted removal does.
  Outcome Stop() const {
    if (!failure_.GoesOn()) return failure_.WithResult(TRUE).BeforeDisplayEnds();
    const Outcome stop = Outcome::Stop(TRUE, MsgAddingCaption, MsgUserBreak, StyleNotice);
    return removalStop_ ? stop : stop.BeforeDisplayEnds();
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
  Outcome AddFile(AddItem* item) {
    const ArchiveView view = ViewOf(work_->archive);
    PakEntry* const slot = RecordAt(view, std::uint64_t{directory_} + length_);
    if (slot == nullptr) return Outcome::Failure(MsgAddingCaption, MsgCannotReadSource);
    DWORD read = 0;
    const Outcome copied = CopySource(item, view, pos_, &read);
    if (!copied.GoesOn()) return copied;

    PakEntry& record = *slot;
    record.offset.set(pos_);
    record.size.set(read);
    std::memcpy(record.name, item->archiveName, std::strlen(item->archiveName) + 1);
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
  // Files that replace nothing are left out once the user stopped or a source failed.
  bool Skipping() const { return removalStop_ || userBreak_ || !failure_.GoesOn(); }

  bool removalStop_;        // the user stopped during the removal
  bool userBreak_ = false;  // the user stopped while adding
  bool leftOut_ = false;    // a file that replaces nothing was left out
  Outcome failure_ = Outcome::GoOn();  // the first source that could not be opened or read
};

}  // namespace

Outcome CheckRoom(PackWork* work, HostServices* host, const char* archiveName) {
  char* const archiveDirectory = work->archiveDirectory;
  if (!FindArchiveDirectory(archiveName, archiveDirectory))
    return Outcome::Failure(MsgAddingCaption, MsgUnexpectedPackName).BeforeDisplayEnds();
  // A replacing add copies the new data behind the end of the file before it
  // removes anything, unless the file would reach 2 GiB on the way: then it
  // removes first, as an add that replaces nothing always does, with the
  // replacing files read beforehand into temporary copies beside the archive.
  std::uint64_t peak = 0;
  const bool replaces = work->removal.QueuedCount() != 0;
  work->addsBeforeRemoving = replaces && PeakSize(*work, &peak) && peak <= MaxArchiveSize;
  // What the file grows by at its largest: the new data and the directory's
  // growth; with the new data behind the old directory, the whole new one.
  // Removing first, the copies of the replacing files take their room too.
  double records = work->addList.count;
  if (work->addsBeforeRemoving) records += work->removal.KeptDirectoryLength() / PakEntrySize;
  double needed = work->addTotal + double{PakEntrySize} * records;
  if (replaces && !work->addsBeforeRemoving)
    for (const AddItem* item = work->addList.head; item != nullptr; item = item->next)
      if (item->replaces) needed += item->size;
  if (host->CheckFreeSpace(archiveDirectory, needed, LoadMessage(MsgAddingCaption)) == 0)
    return Outcome::Stop(FALSE);
  return Outcome::GoOn();
}

Outcome PrepareToWrite(PackWork* work) {
  // Room for the old-directory record; the records of the added files are
  // written into the view.
  const std::uint32_t extraRecords = 1;
  if (!work->removal.CopyDirectory(work->archive, extraRecords))
    return Outcome::Failure(MsgAddingCaption, MsgNoMemoryForIndexes);

  if (!NewArchiveSize(*work, &work->newSize, &work->reserved))
    return Outcome::Failure(MsgAddingCaption, MsgCannotResize);
  work->oldSize = work->archive.size;
  if (work->addsBeforeRemoving) {
    // Each source is checked at its turn: its failure then costs nothing.
    std::uint64_t peak = 0;
    if (PeakSize(*work, &peak) && GrowArchive(&work->archive, peak)) return Outcome::GoOn();
    // The file cannot take its largest size, or a view of it cannot be
    // mapped (in a 32-bit address space the old archive and the new data may
    // find no room in one view where each archive alone does): the pack
    // removes first, with every replacing file read beforehand, as near
    // 2 GiB. The archive needs no more room than it had or will have.
    work->addsBeforeRemoving = false;
    if (!MapArchiveAgain(&work->archive)) return Outcome::Failure(MsgAddingCaption, MsgCannotResize);
  }
  if (work->removal.QueuedCount() != 0) {
    if (!OpenSources(&work->addList)) return Outcome::Failure(MsgAddingCaption, MsgCannotOpenSource);
    // Every replacing file is read now, while a failure costs nothing.
    const Outcome staged = StageReplacingSources(&work->addList, work->archiveDirectory);
    if (!staged.GoesOn()) return staged;
  }
  if (work->newSize > work->archive.size && !GrowArchive(&work->archive, work->newSize))
    return Outcome::Failure(MsgAddingCaption, MsgCannotResize);
  return Outcome::GoOn();
}

Outcome RemoveReplaced(PackWork* work, HostServices* host) {
  if (work->replacedTotal != 0.0) host->SetProgressText(LoadMessage(MsgDeletingOverwritten));
  host->SetProgressTotal(work->replacedTotal + work->addTotal);
  work->stoppedInRemoval = work->removal.Remove(work->archive, host, work->prefixLength,
                                                StopRule::Finish);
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
  Adding adding(work, host, directory, length, dataEnd, work->stoppedInRemoval);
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
