// ParseMaskList: splits a ';'-separated mask list and has the host prepare
// each mask into its slot of the MaskTable.
#pragma once

#include <cstddef>

#include "archive/heap_array.h"
#include "hostapi/host_interface.h"

namespace pak {

// Bytes of one prepared mask in the MaskTable.
constexpr std::size_t MaskTableSlotSize = MAX_PATH;

// One slot per mask from the process heap, each as HostServices::CompileMask
// wrote it; the plug-in never looks into a slot itself.
class MaskTable {
 public:
  const char* Slot(int k) const { return slots_.get() + MaskTableSlotSize * static_cast<std::size_t>(k); }
  void Release() { slots_.Release(); }

 private:
  friend int ParseMaskList(MaskTable* table, const char* masks, HostServices* host);
  HeapArray<char> slots_;
};

// Fills the table with one slot per mask, 1 + the number of ';' (an empty
// item, also behind a trailing ';', is an empty mask), each prepared by
// HostServices::CompileMask from the mask in archive form. Returns the mask
// count, or 0 when the table cannot be allocated.
int ParseMaskList(MaskTable* table, const char* masks, HostServices* host);

}  // namespace pak
