// The platform layer's fault switch for tests; on Windows, where the real
// Win32 runs, tests that need it are skipped (the stubs only let them compile).
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#define SKIP_WITHOUT_FAULT_SWITCH() GTEST_SKIP() << "needs the fault switch of the POSIX layer"
inline void FaultArm(const char*, unsigned, unsigned long) {}
inline void FaultReset() {}
inline unsigned FaultCalls(const char*) { return 0; }
inline const char* const* FaultFunctions() {
  static const char* const none[] = {nullptr};
  return none;
}
#else
#include "platform/posix/fault_switch.h"
#define SKIP_WITHOUT_FAULT_SWITCH() \
  do {                              \
  } while (0)
#endif
