// RemoveEntries: takes the queued records out of the data and compacts it in place.
#include <cstring>

#include "modify/removal/removal.h"
#include "plugin/host/host_interface.h"
#include "plugin/host/load_message.h"

namespace pak {

namespace {

// "deleting: " followed by the part of a record's name behind the prefix.
class DeletingText {
 public:
  DeletingText() {
    const char* lead = LoadMessage(MsgDeletingPrefix);
    leadLength_ = std::strlen(lead);
    if (leadLength_ > sizeof text_ - PakNameSize - 1) leadLength_ = sizeof text_ - PakNameSize - 1;
    std::memcpy(text_, lead, leadLength_);
  }

  const char* For(const PakEntry& record, std::size_t prefixLength) {
    const std::size_t length = EntryNameLength(record);
    const std::size_t skip = prefixLength < length ? prefixLength : length;
    std::memcpy(text_ + leadLength_, record.name + skip, length - skip);
    text_[leadLength_ + length - skip] = '\0';
    return text_;
  }

 private:
  char text_[MAX_PATH];
  std::size_t leadLength_;  // of "deleting: "
};

}  // namespace

RemoveResult Removal::Remove(BYTE* view, HostServices* host, std::size_t prefixLength) {
  AddOldDirectoryRecord();
  DeletingText text;
  PakEntry* records = WorkingRecords();
  const std::uint32_t* data = dataOrder_.get();
  const std::uint32_t count = orderCount_;
  const std::uint32_t silentIndex = recordCount_;  // the old directory area
  auto queued = [&](std::uint32_t position) { return queued_[data[position]] != 0; };

  std::uint32_t removed = 0;  // R: bytes removed so far
  std::uint32_t compactEnd = 0;
  // The queue is walked in data order: from one queued position to the next.
  std::uint32_t position = 0;
  while (position < count && !queued(position)) ++position;

  while (position < count) {
    const std::uint32_t r = data[position];
    PakEntry& record = records[r];
    const std::uint32_t size = record.size.get();
    std::uint32_t next = position + 1;
    while (next < count && !queued(next)) ++next;

    if (r != silentIndex) host->SetProgressText(text.For(record, prefixLength));
    removed_[r] = 1;
    removed += size;

    if (next == position + 1) {
      // Nothing kept follows before the next removed record or the end.
      compactEnd = record.offset.get() + size - removed;
    } else {
      // The kept records from position + 1 up to `next` form one run.
      const std::uint32_t start = records[data[position + 1]].offset.get();
      const PakEntry& last = records[data[next - 1]];
      const std::uint32_t length = last.offset.get() + last.size.get() - start;
      for (std::uint32_t k = position + 1; k < next; ++k) {
        LeU32& offset = records[data[k]].offset;
        offset.set(offset.get() - removed);
      }
      if (removed != 0 && length != 0) std::memmove(view + (start - removed), view + start, length);
      compactEnd = start + length - removed;
    }

    if (r != silentIndex && host->StepProgress(size) == 0 && next < count &&
        ReportMessage(host, MsgConfirmActionCaption, MsgInterruptQuestion, StyleQuestion) == AnswerYes) {
      dataEnd_ = compactEnd;
      return RemoveResult::Interrupted;
    }
    position = next;
  }
  dataEnd_ = compactEnd;
  return RemoveResult::Completed;
}

}  // namespace pak
