// Preparing a removal: the data order, the queue, the layout check, the
// working copy of the directory and its old-directory record.
#include "modify/removal/removal.h"

#include <algorithm>
#include <cstring>

#include "archive/archive_view.h"
#include "archive/data_order.h"
#include "archive/layout_rules.h"

namespace pak {

Outcome Removal::Prepare(const OpenedArchive& archive, MessageId caption, MessageId lowMemoryText) {
  recordCount_ = EntryCount(archive.header);
  dirOffset_ = archive.header.dirOffset;
  dirLength_ = archive.header.dirLength;
  const std::uint64_t withOldDirectory = std::uint64_t{recordCount_} + 1;
  if (!dataOrder_.Allocate(withOldDirectory) || !queued_.Allocate(withOldDirectory, true) ||
      !removed_.Allocate(withOldDirectory, true)) {
    dataOrder_.Release();
    queued_.Release();
    removed_.Release();
    return Outcome::Failure(caption, lowMemoryText);
  }

  // An array sorted once stands for the list built by one walk per record.
  // The record number as last key keeps records of equal offset in directory
  // order, as inserting each record behind its equals would.
  const PakEntry* records = ArchiveEntry(archive, 0);
  std::uint32_t* order = dataOrder_.get();
  for (std::uint32_t r = 0; r < recordCount_; ++r) order[r] = r;
  orderCount_ = recordCount_;
  const DataOrderBefore before{records};
  // Directories are mostly written in data order already.
  if (!std::is_sorted(order, order + recordCount_, before)) std::sort(order, order + recordCount_, before);

  // Moving data over records that overlap would damage them.
  if (!LayoutAllowsRemoval(order, recordCount_, records, archive.header, archive.size))
    return Outcome::Failure(caption, MsgCorruptedData);
  return Outcome::GoOn();
}

bool Removal::CopyDirectory(const OpenedArchive& archive, std::uint32_t extraRecords) {
  if (extraRecords == 0) extraRecords = 1;
  const std::uint64_t bytes = std::uint64_t{dirLength_} + std::uint64_t{PakEntrySize} * extraRecords;
  if (!copy_.Allocate(bytes)) return false;
  const ViewSpan directory = ViewRange(ViewOf(archive), dirOffset_, dirLength_);
  if (!directory) return false;
  std::memcpy(copy_.get(), directory.bytes, directory.length);
  return true;
}

bool Removal::Queue(std::uint32_t record) {
  if (record >= recordCount_ || queued_[record]) return false;
  queued_[record] = 1;
  ++queuedCount_;
  return true;
}

void Removal::Unqueue(std::uint32_t record) {
  if (record >= recordCount_ || !queued_[record]) return;
  queued_[record] = 0;
  --queuedCount_;
}

void Removal::AddOldDirectoryRecord() {
  const std::uint32_t n = recordCount_;
  PakEntry& record = WorkingRecords()[n];
  std::memset(&record, 0, sizeof record);
  record.name[0] = 1;
  record.offset.set(dirOffset_);
  record.size.set(dirLength_);

  // Behind every record whose signed offset is not greater than the directory's.
  const std::int32_t key = DataOrderKey(dirOffset_);
  const PakEntry* records = WorkingRecords();
  std::uint32_t* order = dataOrder_.get();
  std::uint32_t* end = order + orderCount_;
  std::uint32_t* at = std::upper_bound(order, end, key, [records](std::int32_t k, std::uint32_t r) {
    return k < DataOrderKey(records[r].offset.get());
  });
  std::memmove(at + 1, at, static_cast<std::size_t>(end - at) * sizeof *at);
  *at = n;
  ++orderCount_;
  queued_[n] = 1;
}

}  // namespace pak
