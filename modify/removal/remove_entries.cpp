// RemoveEntries: takes the queued records out of the data and compacts it in place.
#include <cstring>

#include "archive/archive_view.h"
#include "archive/data_order.h"
#include "archive/shown_name.h"
#include "modify/removal/removal.h"
#include "hostapi/host_interface.h"
#include "hostapi/load_message.h"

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
    const std::size_t skip = StoredPositionBehind(record.name, length, prefixLength);
    std::memcpy(text_ + leadLength_, record.name + skip, length - skip);
    text_[leadLength_ + length - skip] = '\0';
    return text_;
  }

 private:
  char text_[MAX_PATH];
  std::size_t leadLength_;  // of "deleting: "
};

}  // namespace

std::uint64_t Removal::PredictedDataEnd() const {
  // The removal ends with the record last in data order: its end, less every
  // byte removed. The old directory area follows every record whose signed
  // offset is not greater than its own.
  const PakEntry* records = Records();
  std::uint64_t removed = dirLength_;
  for (std::uint32_t r = 0; r < recordCount_; ++r)
    if (queued_[r]) removed += records[r].size.get();
  std::uint64_t lastEnd = std::uint64_t{dirOffset_} + dirLength_;
  if (orderCount_ > 0) {
    const PakEntry& last = records[dataOrder_[orderCount_ - 1]];
    if (DataOrderKey(last.offset.get()) > DataOrderKey(dirOffset_))
      lastEnd = std::uint64_t{last.offset.get()} + last.size.get();
  }
  return lastEnd - removed;
}

bool Removal::Remove(const OpenedArchive& archive, HostServices* host, std::size_t prefixLength,
                     StopRule rule) {
  AddOldDirectoryRecord();
  DeletingText text;
  PakEntry* records = WorkingRecords();
  const std::uint32_t* data = dataOrder_.get();
  const std::uint32_t count = orderCount_;
  const std::uint32_t silentIndex = recordCount_;  // the old directory area
  auto queued = [&](std::uint32_t position) { return queued_[data[position]] != 0; };

  std::uint32_t removed = 0;  // R: bytes removed so far
  std::uint32_t compactEnd = 0;
  bool stopped = false;       // a stop confirmed under StopRule::FinishRemoval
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
      // The layout check keeps both runs inside the view.
      if (removed != 0) MoveInView(ViewOf(archive), start - removed, start, length);
      compactEnd = start + length - removed;
    }

    if (r != silentIndex && host->StepProgress(size) == 0 && next < count && !stopped &&
        ReportMessage(host, MsgConfirmActionCaption, MsgInterruptQuestion, StyleQuestion) == AnswerYes) {
      if (rule == StopRule::Interrupt) {
        dataEnd_ = compactEnd;
        return true;
      }
      stopped = true;
    }
    position = next;
  }
  dataEnd_ = compactEnd;
  return stopped;
}

}  // namespace pak
