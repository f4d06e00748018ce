// The fault switch of the POSIX layer: tests make the Nth call of a Win32 function of the
// subset fail with a chosen error, and count the calls a run makes. It counts only the
// plug-in's own calls: a host pauses it while one of its callbacks runs.
#pragma once

#include "platform/posix/fault_function.h"
#include "platform/posix/win32_subset.h"

// From now on, the nth counted call (1 = the next one) of `function` fails with `error` set
// as the last error, and so do the counted calls right after it, `times` calls in all
// (kFaultForever: every one from the nth on). One arming per function; arming again
// replaces it, nth 0 or times 0 disarms. A faulted call has no other effect.
void FaultArm(FaultFunction function, unsigned nth, DWORD error, unsigned times = 1);

// Disarms every function and sets every count to 0.
void FaultReset();

// How many counted calls `function` has had since the last FaultReset.
unsigned FaultCalls(FaultFunction function);

// How many calls the switch has failed since the last FaultReset: a run whose armed call
// came has at least one, and one when the arming was for a single call.
unsigned FaultFailures();

// While one exists, calls are neither counted nor failed: every callback of our hosts runs
// inside one (made by the pausing host objects), so that the host's own work spends no
// fault meant for the plug-in. Nests.
class FaultPause {
 public:
  FaultPause();
  ~FaultPause();
  FaultPause(const FaultPause&) = delete;
  FaultPause& operator=(const FaultPause&) = delete;
};

// For a process that goes on after a run whose CloseHandle or UnmapViewOfFile was failed
// (a fuzz target between two inputs): unmaps every view and closes every handle that the
// layer still holds, as the end of the process would, so that what the failed releases
// kept neither piles up nor takes part in the sharing rules of later opens. Call it with
// no handle of the caller's own open. Calls made here are neither counted nor failed.
void FaultReclaimLeftovers();

// Used by the layer itself at the start of each function of the list: true when this
// call is to fail (the last error has then been set).
bool FaultHit(FaultFunction function);
