// The fault switch of the POSIX layer: tests make the Nth call of a Win32 function of the
// subset fail with a chosen error, and count the calls a run makes.
#pragma once

#include "platform/posix/fault_function.h"
#include "platform/posix/win32_subset.h"

// From now on, the nth call (1 = the next one) of `function` fails with `error` set
// as the last error. One arming per function; arming again replaces it, nth 0 disarms.
// The faulted call has no other effect.
void FaultArm(FaultFunction function, unsigned nth, DWORD error);

// Disarms every function and sets every count to 0.
void FaultReset();

// How many times `function` has been called since the last FaultReset.
unsigned FaultCalls(FaultFunction function);

// Used by the layer itself at the start of each function of the list: true when this
// call is to fail (the last error has then been set).
bool FaultHit(FaultFunction function);
