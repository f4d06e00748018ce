// The fault switch: one slot per function of the list, with its count and its arming.
#include "platform/posix/fault_switch.h"

#include "platform/posix/layer.h"

namespace {

struct Slot {
  unsigned calls;      // counted since the last FaultReset
  unsigned failAt;     // the call number of the next failure; 0 when disarmed
  unsigned failsLeft;  // failures still to come from failAt on; kFaultForever: no end
  DWORD error;
};

Slot slots[kFaultFunctionCount];
unsigned failures = 0;  // calls failed since the last FaultReset
unsigned pauses = 0;    // live FaultPause objects

Slot& SlotOf(FaultFunction function) { return slots[static_cast<int>(function)]; }

}  // namespace

void FaultArm(FaultFunction function, unsigned nth, DWORD error, unsigned times) {
  Slot& slot = SlotOf(function);
  const bool armed = nth != 0 && times != 0;
  slot.failAt = armed ? slot.calls + nth : 0;
  slot.failsLeft = armed ? times : 0;
  slot.error = error;
}

void FaultReset() {
  for (Slot& slot : slots) slot = Slot{0, 0, 0, 0};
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
  if (slot.failsLeft != kFaultForever) --slot.failsLeft;
  // The next counted call fails too while failures are left.
  slot.failAt = slot.failsLeft == 0 ? 0 : slot.failAt + 1;
  ++failures;
  SetLastError(slot.error);
  return true;
}
