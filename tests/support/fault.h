// The platform layer's fault switch for tests; on Windows, where the real
// Win32 runs, tests that need it are skipped (the stubs only let them compile).
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/posix/fault_function.h"

#ifdef _WIN32
#include "platform/fault_pause.h"
#define SKIP_WITHOUT_FAULT_SWITCH() GTEST_SKIP() << "needs the fault switch of the POSIX layer"
// For a case of a table that needs the switch, where the others run.
constexpr bool FaultSwitchAvailable() { return false; }
inline void FaultArm(FaultFunction, unsigned, unsigned long, unsigned = 1) {}
inline void FaultReset() {}
inline unsigned FaultCalls(FaultFunction) { return 0; }
inline unsigned FaultFailures() { return 0; }
inline void FaultReclaimLeftovers() {}
#else
#include "platform/posix/fault_switch.h"
constexpr bool FaultSwitchAvailable() { return true; }
#define SKIP_WITHOUT_FAULT_SWITCH() \
  do {                              \
  } while (0)
#endif

// Failure messages and test names show a function by its Win32 name.
inline std::ostream& operator<<(std::ostream& out, FaultFunction function) {
  return out << FaultName(function);
}
