// The queue of records to remove.
#include <cstring>

#include "modify/removal.h"

// Keeps one byte mark per record number and a count of the marks set. The extra slot, at index
// recordCount, is for the old-directory record that AddOldDirectoryRecord queues.
bool CreateRemovalList(RemovalList* removal, std::uint32_t recordCount) {
  *removal = RemovalList{};
  const std::uint64_t capacity = std::uint64_t{recordCount} + 1;
  if (capacity > static_cast<std::uint64_t>(static_cast<SIZE_T>(-1))) return false;
  void* block = HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(capacity));
  if (block == nullptr) return false;
  std::memset(block, 0, static_cast<std::size_t>(capacity));
  removal->queued = static_cast<BYTE*>(block);
  removal->capacity = static_cast<std::uint32_t>(capacity);
  return true;
}

void DestroyRemovalList(RemovalList* removal) {
  if (removal->queued != nullptr) HeapFree(GetProcessHeap(), 0, removal->queued);
  *removal = RemovalList{};
}

bool QueueForRemoval(RemovalList* removal, std::uint32_t record) {
  // A record already marked is refused, so count stays equal to the number of marked slots.
  if (record >= removal->capacity || removal->queued[record]) return false;
  removal->queued[record] = 1;
  ++removal->count;
  return true;
}
