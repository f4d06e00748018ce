// ParseMaskList: splits a ';'-separated mask list and has the host prepare
// each mask into its slot of the MaskTable.
#pragma once

#include <cstddef>

#include "archive/heap_array.h"
#include "hostapi/host_interface.h"
#include "hostapi/outcome.h"

namespace pak {

// Bytes of one prepared mask in the MaskTable.
constexpr std::size_t MaskTableSlotSize = MAX_PATH;

// One slot per mask from the process heap, each as HostServices::CompileMask
// wrote it; the plug-in never looks into a slot itself.
class MaskTable {
 public:
  const char* Slot(std::size_t k) const { return slots_.get() + MaskTableSlotSize * k; }
  // The number of masks, each with its slot.
  std::size_t Count() const { return count_; }
  void Release() { slots_.Release(); }

 private:
  friend Outcome ParseMaskList(MaskTable* table, const char* masks, HostServices* host);
  HeapArray<char> slots_;
  std::size_t count_ = 0;
};

// Fills the table with one slot per mask, 1 + the number of ';' (an empty
// item, also behind a trailing ';', is an empty mask), each prepared by
// HostServices::CompileMask from the mask in archive form. Stops with FALSE
// and MsgLowMemory under MsgPakArchive when the table cannot be allocated.
Outcome ParseMaskList(MaskTable* table, const char* masks, HostServices* host);

}  // namespace pak
