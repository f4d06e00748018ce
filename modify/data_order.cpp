// The data order of the directory records.
#include <algorithm>

#include "modify/removal.h"

bool BuildDataOrder(DataOrderList* order, const PakEntry* records, std::uint32_t recordCount) {
  *order = DataOrderList{};
  const std::uint64_t capacity = std::uint64_t{recordCount} + 1;
  if (capacity * sizeof(std::uint32_t) > static_cast<std::uint64_t>(static_cast<SIZE_T>(-1)))
    return false;
  void* block = HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(capacity * sizeof(std::uint32_t)));
  if (block == nullptr) return false;
  order->records = static_cast<std::uint32_t*>(block);
  order->capacity = static_cast<std::uint32_t>(capacity);
  for (std::uint32_t r = 0; r < recordCount; ++r) order->records[r] = r;
  order->count = recordCount;

  // The record number as last key keeps records of equal offset in directory
  // order, as inserting each record behind its equals would.
  auto before = [records](std::uint32_t a, std::uint32_t b) {
    const std::int32_t offsetA = static_cast<std::int32_t>(records[a].offset.get());
    const std::int32_t offsetB = static_cast<std::int32_t>(records[b].offset.get());
    if (offsetA != offsetB) return offsetA < offsetB;
    const bool dataA = records[a].size.get() != 0;
    const bool dataB = records[b].size.get() != 0;
    if (dataA != dataB) return dataB;
    return a < b;
  };
  // Directories are mostly written in data order already.
  if (!std::is_sorted(order->records, order->records + recordCount, before))
    std::sort(order->records, order->records + recordCount, before);
  return true;
}

void DestroyDataOrder(DataOrderList* order) {
  if (order->records != nullptr) HeapFree(GetProcessHeap(), 0, order->records);
  *order = DataOrderList{};
}
