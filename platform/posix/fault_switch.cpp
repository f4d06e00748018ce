// The fault switch: a fixed table of the layer's functions with call counts and one arming each.
#include "platform/posix/fault_switch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kFunctions[] = {
    "CreateFileA",        "ReadFile",         "WriteFile",        "SetFilePointer",
    "SetEndOfFile",       "CloseHandle",      "GetFileAttributesExA", "GetFileAttributesA",
    "DeleteFileA",        "CreateDirectoryA", "RemoveDirectoryA", "GetTempFileNameA",
    "GetFullPathNameA",   "CreateFileMappingA", "MapViewOfFile",  "UnmapViewOfFile",
    "HeapAlloc",          "HeapFree",         "CharLowerBuffA",   "CompareStringA",
    "LoadStringA",        nullptr};

const int kCount = sizeof kFunctions / sizeof kFunctions[0] - 1;

struct Slot {
  unsigned calls;   // since the last FaultReset
  unsigned failAt;  // the call number that fails; 0 when disarmed
  DWORD error;
};

Slot slots[kCount];

Slot& SlotOf(const char* function) {
  for (int i = 0; i < kCount; ++i) {
    if (std::strcmp(kFunctions[i], function) == 0) return slots[i];
  }
  // A name outside the table is a mistake in a test or in the layer: stop loudly.
  std::fprintf(stderr, "fault switch: unknown function \"%s\"\n", function);
  std::abort();
}

}  // namespace

void FaultArm(const char* function, unsigned nth, DWORD error) {
  Slot& slot = SlotOf(function);
  slot.failAt = nth == 0 ? 0 : slot.calls + nth;
  slot.error = error;
}

void FaultReset() {
  for (Slot& slot : slots) slot = Slot{0, 0, 0};
}

unsigned FaultCalls(const char* function) { return SlotOf(function).calls; }

const char* const* FaultFunctions() { return kFunctions; }

bool FaultHit(const char* function) {
  Slot& slot = SlotOf(function);
  ++slot.calls;
  if (slot.failAt == 0 || slot.calls != slot.failAt) return false;
  slot.failAt = 0;  // one failure per arming
  SetLastError(slot.error);
  return true;
}
