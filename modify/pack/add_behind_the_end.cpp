// The replacing add, step by step: every file copied behind the end of the
// file first, then the removal of what the copied files replace, the new
// data moved down behind the kept data, and the new directory.
#include "modify/pack/add_behind_the_end.h"

#include <cstring>

#include "archive/archive_view.h"
#include "hostapi/load_message.h"
#include "modify/pack/archive_growth.h"

namespace pak {

namespace {

// Gives the file its size from before the pack. The header and the old
// directory have not been touched, so the archive is as it was.
void RestoreOldSize(PackWork* work) {
  UnmapArchive(&work->archive);
  SetFileSize(work->archive.fileHandle, work->oldSize);
  work->archive.size = work->oldSize;
}

// Takes the entries of the files that were not copied out of the removal:
// they stay, every record of their names. Returns the bytes that the copied
// files read.
std::uint32_t KeepEntriesOfFilesNotCopied(PackWork* work) {
  std::uint32_t copiedBytes = 0;
  std::uint32_t position = 0;
  for (AddItem* item = work->addList.head; item != nullptr; item = item->next, ++position) {
    if (position < work->copiedCount) copiedBytes += item->copied;
    else item->replaces = false;
  }
  Removal& removal = work->removal;
  for (std::uint32_t record = 0; record < removal.RecordCount(); ++record) {
    if (!removal.IsQueued(record) || work->replacedBy[record] < work->copiedCount) continue;
    removal.Unqueue(record);
    work->replacedTotal -= static_cast<std::int32_t>(ArchiveEntry(work->archive, record)->size.get());
  }
  return copiedBytes;
}

}  // namespace

Outcome AddBehindTheEnd(PackWork* work, HostServices* host, const char* sourceDirectory) {
  host->SetProgressTotal(work->replacedTotal + work->addTotal);
  host->SetProgressText(LoadMessage(MsgAddingFiles));
  AddingText text(sourceDirectory);
  const ArchiveView view = ViewOf(work->archive);
  // Below 2 GiB: the file's largest size is.
  std::uint32_t pos = static_cast<std::uint32_t>(work->oldSize);
  AddList& list = work->addList;
  for (list.cursor = list.head; list.cursor != nullptr; list.cursor = list.cursor->next) {
    AddItem& item = *list.cursor;
    host->SetProgressText(text.For(item));
    DWORD read = 0;
    // A file shorter than the host reported is no failure: its record holds
    // the bytes it had, as in the other order.
    const Outcome copied = CopySource(&item, view, pos, &read);
    if (!copied.GoesOn()) {
      RestoreOldSize(work);
      return copied.BeforeDisplayEnds();
    }
    item.copied = read;
    ++work->copiedCount;
    pos += read;
    // A stop behind the last file leaves nothing out: it stops nothing.
    if (host->StepProgress(RequestedBytes(item.size)) == 0 && item.next != nullptr) {
      work->stopped = true;
      break;
    }
  }
  return Outcome::GoOn();
}

Outcome RemoveReplacedAndSettle(PackWork* work, HostServices* host) {
  OpenedArchive& archive = work->archive;
  Removal& removal = work->removal;
  const std::uint32_t copiedBytes = KeepEntriesOfFilesNotCopied(work);

  if (work->replacedTotal != 0.0) host->SetProgressText(LoadMessage(MsgDeletingOverwritten));
  // Every file to add is copied by now: a stop during the removal comes too
  // late to leave one out, and the call completes.
  static_cast<void>(removal.Remove(archive, host, work->prefixLength, StopRule::Finish));

  // The new data follow the kept data. A complete pack keeps the space of
  // every requested byte in front of the directory, a stopped one puts the
  // directory right behind the copied data; both lie inside the grown file.
  const ArchiveView view = ViewOf(archive);
  const std::uint32_t dataEnd = removal.DataEnd();
  MoveInView(view, dataEnd, work->oldSize, copiedBytes);
  const std::uint32_t directory =
      dataEnd + (work->stopped ? copiedBytes : static_cast<std::uint32_t>(work->reserved));
  std::uint32_t length = removal.SqueezeDirectory();
  CopyIntoView(view, directory, removal.Records(), length);
  std::uint32_t pos = dataEnd;
  std::uint32_t position = 0;
  for (const AddItem* item = work->addList.head; item != nullptr && position < work->copiedCount;
       item = item->next, ++position) {
    PakEntry* const record = RecordAt(view, std::uint64_t{directory} + length);
    if (record == nullptr) break;
    record->offset.set(pos);
    record->size.set(item->copied);
    std::memcpy(record->name, item->archiveName, std::strlen(item->archiveName) + 1);
    length += PakEntrySize;
    pos += item->copied;
  }
  archive.header = PakHeader{PakMagic, directory, length};
  WritePakHeader(archive.view, archive.header);

  // A cut that fails leaves unreferenced bytes behind the directory.
  UnmapArchive(&archive);
  SetFileSize(archive.fileHandle, std::uint64_t{directory} + length);
  if (work->stopped)
    return Outcome::Stop(TRUE, MsgAddingCaption, MsgUserBreak, StyleNotice).BeforeDisplayEnds();
  return Outcome::GoOn();
}

}  // namespace pak
