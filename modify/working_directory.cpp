// The working copy of the directory and the old-directory record in it.
#include <algorithm>
#include <cstring>

#include "modify/removal.h"

// Copies the archive's directory from the mapped view into one heap block, then adds a record that
// covers the old directory area itself. The block holds the directory bytes, room for the extra
// records, and one removal mark per record, the added one included. AddOldDirectoryRecord needs
// this copy first, and a data order with a spare slot.
bool CreateWorkingDirectory(WorkingDirectory* working, const OpenedArchive& archive,
                            std::uint32_t extraRecords) {
  *working = WorkingDirectory{};
  // AddOldDirectoryRecord writes at index recordCount, so at least one extra record must fit.
  if (extraRecords == 0) extraRecords = 1;
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(archive.header.dirLength) + std::uint64_t{PakEntrySize} * extraRecords;
  // The marks follow the records in the same block.
  const std::uint32_t recordCount = EntryCount(archive.header);
  const std::uint64_t total = bytes + recordCount + 1;
  if (total > static_cast<std::uint64_t>(static_cast<SIZE_T>(-1))) return false;
  BYTE* block = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(total)));
  if (block == nullptr) return false;
  std::memcpy(block, archive.view + archive.header.dirOffset, archive.header.dirLength);
  std::memset(block + bytes, 0, static_cast<std::size_t>(recordCount) + 1);
  working->entries = reinterpret_cast<PakEntry*>(block);
  working->removed = block + bytes;
  working->recordCount = recordCount;
  working->dirOffset = archive.header.dirOffset;
  working->dirLength = archive.header.dirLength;
  working->bytes = static_cast<std::size_t>(bytes);
  return true;
}

void FreeWorkingDirectory(WorkingDirectory* working) {
  // The marks share this block, so removed is not freed separately.
  if (working->entries != nullptr) HeapFree(GetProcessHeap(), 0, working->entries);
  *working = WorkingDirectory{};
}

void AddOldDirectoryRecord(WorkingDirectory* working, DataOrderList* order, RemovalList* removal) {
  const std::uint32_t n = working->recordCount;
  PakEntry& record = working->entries[n];
  std::memset(&record, 0, sizeof record);
  record.name[0] = 1;
  record.offset.set(working->dirOffset);
  record.size.set(working->dirLength);

  // Behind every record whose signed offset is not greater than the directory's.
  const std::int32_t key = static_cast<std::int32_t>(working->dirOffset);
  const PakEntry* entries = working->entries;
  std::uint32_t* end = order->records + order->count;
  // The order must already be sorted by signed offset. With offsets 100, 500, 900 and a directory
  // at 500, the search stops at 900 and the new record lands third.
  std::uint32_t* at = std::upper_bound(order->records, end, key, [entries](std::int32_t k, std::uint32_t r) {
    return k < static_cast<std::int32_t>(entries[r].offset.get());
  });
  // Source and destination overlap, which memcpy does not allow.
  std::memmove(at + 1, at, static_cast<std::size_t>(end - at) * sizeof *at);
  *at = n;
  ++order->count;
  QueueForRemoval(removal, n);
}
