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

std::uint64_t Removal::DataAreasEnd() const {
  // The layout check keeps the directory and the entries of nonzero size in
  // file order without overlap, so the furthest end is that of the last.
  const PakEntry* records = Records();
  std::uint64_t end = std::uint64_t{dirOffset_} + dirLength_;
  for (std::uint32_t r = 0; r < recordCount_; ++r) {
    const std::uint32_t size = records[r].size.get();
    if (size != 0 && std::uint64_t{records[r].offset.get()} + size > end)
      end = std::uint64_t{records[r].offset.get()} + size;
  }
  return end;
}

std::uint64_t Removal::PredictedDataEnd() const {
  // The removal ends behind the last area that holds data, less every byte
  // removed; entries of size 0 hold none and move nothing.
  const PakEntry* records = Records();
  std::uint64_t removed = dirLength_;
  for (std::uint32_t r = 0; r < recordCount_; ++r)
    if (queued_[r]) removed += records[r].size.get();
  return DataAreasEnd() - removed;
}

bool Removal::Remove(const OpenedArchive& archive, HostServices* host, std::size_t prefixLength,
                     StopRule rule) {
  const std::uint64_t areasEnd = DataAreasEnd();
  AddOldDirectoryRecord();
  DeletingText text;
  PakEntry* records = WorkingRecords();
  const std::uint32_t* data = dataOrder_.get();
  const std::uint32_t count = orderCount_;
  const std::uint32_t silentIndex = recordCount_;  // the old directory area
  auto queued = [&](std::uint32_t position) { return queued_[data[position]] != 0; };
  // The old directory area counts by its offset even when it is empty; an
  // entry of size 0 holds nothing to move and never bounds a run.
  auto holdsData = [&](std::uint32_t r) { return r == silentIndex || records[r].size.get() != 0; };

  std::uint32_t removed = 0;        // R: bytes removed so far
  std::uint32_t compactEnd = 0;     // where the data compacted so far end
  std::uint32_t removedEnd = 0;     // the old end of the last removed area that holds data
  bool stopped = false;  // a stop remembered under StopRule::Finish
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
    if (holdsData(r)) {
      removedEnd = record.offset.get() + size;
      compactEnd = removedEnd - removed;
    }

    // The kept records from position + 1 up to `next` form one run; its
    // bytes reach from the first to the end of the last that holds data.
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool anyData = false;
    for (std::uint32_t k = position + 1; k < next; ++k) {
      PakEntry& kept = records[data[k]];
      const std::uint32_t offset = kept.offset.get();
      if (kept.size.get() != 0) {
        if (!anyData) start = offset;
        anyData = true;
        end = offset + kept.size.get();
        kept.offset.set(offset - removed);
      } else if (offset <= areasEnd) {
        // Inside a removed area it goes where that area's place ends up;
        // beyond every area it is placed once the removal is complete.
        kept.offset.set(static_cast<std::uint32_t>(
            EmptyEntryPlace(offset, MovedRun{removedEnd, areasEnd + 1, removedEnd - removed}, removedEnd - removed)));
      }
    }
    if (anyData) {
      // The layout check keeps both runs inside the view.
      if (removed != 0) MoveInView(ViewOf(archive), start - removed, start, end - start);
      compactEnd = end - removed;
    }

    if (r != silentIndex && host->StepProgress(size) == 0) {
      if (rule == StopRule::Finish) {
        stopped = true;
      } else if (next < count && ReportMessage(host, MsgConfirmActionCaption, MsgInterruptQuestion,
                                               StyleQuestion) == AnswerYes) {
        dataEnd_ = compactEnd;
        return true;
      }
    }
    position = next;
  }
  dataEnd_ = compactEnd;
  PlaceEmptyBeyondData(areasEnd);
  return stopped;
}

void Removal::PlaceEmptyBeyondData(std::uint64_t areasEnd) {
  // A kept entry of size 0 that pointed behind every area (into bytes that
  // are dropped, or beyond the file) now points where the data end.
  PakEntry* records = WorkingRecords();
  for (std::uint32_t r = 0; r < recordCount_; ++r)
    if (!removed_[r] && records[r].size.get() == 0 && records[r].offset.get() > areasEnd)
      records[r].offset.set(dataEnd_);
}

}  // namespace pak
