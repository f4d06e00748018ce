// The fault switch of the POSIX layer: tests make the Nth call of a named Win32
// function fail with a chosen error, and count the calls a run makes.
#pragma once

#include "platform/posix/win32_subset.h"

// From now on, the nth call (1 = the next one) of `function` (for example
// "MapViewOfFile") fails with `error` set as the last error. One arming per
// function; arming again replaces it. The faulted call has no other effect.
void FaultArm(const char* function, unsigned nth, DWORD error);

// Disarms every function and sets every call count to 0.
void FaultReset();

// How many times `function` has been called since the last FaultReset.
unsigned FaultCalls(const char* function);

// Every function name the switch knows, null-terminated; the fault sweep walks it.
const char* const* FaultFunctions();

// Used by the layer itself at the start of each function: true when this call
// is to fail (the last error has then been set).
bool FaultHit(const char* function);
