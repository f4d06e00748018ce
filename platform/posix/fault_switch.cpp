// The fault switch: one slot per function of the list, with its count and its arming.
#include "platform/posix/fault_switch.h"

namespace {

struct Slot {
  unsigned calls;   // counted since the last FaultReset
  unsigned failAt;  // the call number that fails; 0 when disarmed
  DWORD error;
};

Slot slots[kFaultFunctionCount];
unsigned failures = 0;  // calls failed since the last FaultReset
unsigned pauses = 0;    // live FaultPause objects

Slot& SlotOf(FaultFunction function) { return slots[static_cast<int>(function)]; }

}  // namespace

void FaultArm(FaultFunction function, unsigned nth, DWORD error) {
  Slot& slot = SlotOf(function);
  slot.failAt = nth == 0 ? 0 : slot.calls + nth;
  slot.error = error;
}

void FaultReset() {
  for (Slot& slot : slots) slot = Slot{0, 0, 0};
  failures = 0;
}

unsigned FaultCalls(FaultFunction function) { return SlotOf(function).calls; }

unsigned FaultFailures() { return failures; }

FaultPause::FaultPause() { ++pauses; }

FaultPause::~FaultPause() { --pauses; }

bool FaultHit(FaultFunction function) {
  if (pauses != 0) return false;
  Slot& slot = SlotOf(function);
  ++slot.calls;
  if (slot.failAt == 0 || slot.calls != slot.failAt) return false;
  slot.failAt = 0;  // one failure per arming
  ++failures;
  SetLastError(slot.error);
  return true;
}
