// FaultPause, which the pausing host objects (hostlib/pausing_callbacks.h) make around each
// callback so that the fault switch of the POSIX layer counts only the plug-in's own calls.
// The real Win32 has no switch.
#pragma once

#ifdef _WIN32
class FaultPause {
 public:
  FaultPause() {}  // user-provided, so that an otherwise unused guard draws no warning
};
#else
#include "platform/posix/fault_switch.h"
#endif
