// FileIndexArray: the directory indexes an extraction has chosen, in the order
// they are written, with a bitmap so that no index is chosen twice.
#pragma once

#include "archive/heap_array.h"
#include "platform/platform.h"

namespace pak {

class FileIndexArray {
 public:
  // Takes (entryCount + 1) indexes and the bitmap in one block of the process
  // heap, with none chosen. False when the heap refuses.
  bool Allocate(DWORD entryCount);
  void Release() { block_.Release(); }

  // Appends `index` (below the entry count) unless it is already chosen; so
  // the array never holds more than it has room for.
  void Choose(DWORD index);

  // Element 0: how many are chosen; elements 1 to Count(): the indexes, in
  // extraction order.
  DWORD Count() const { return Elements()[0]; }
  DWORD Element(DWORD position) const { return Elements()[position]; }

 private:
  DWORD* Elements() const { return reinterpret_cast<DWORD*>(block_.get()); }

  HeapArray<BYTE> block_;
  BYTE* chosen_ = nullptr;  // one bit per directory index, set once the index is stored
  DWORD entryCount_ = 0;    // the directory's entries: room for that many indexes
};

}  // namespace pak
