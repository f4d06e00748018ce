// The functions the fault switch knows, by index and by name. It needs no Win32 types, so
// the tests' stand-in for the switch in the Windows build shares it.
#pragma once

enum class FaultFunction {
#define PAK_SUBSET_FUNCTION(result, name, parameters) name,
#include "platform/posix/subset_functions.h"
#undef PAK_SUBSET_FUNCTION
};

// Every function the switch knows, in the order of the list; the fault sweep walks it.
inline constexpr FaultFunction kFaultFunctions[] = {
#define PAK_SUBSET_FUNCTION(result, name, parameters) FaultFunction::name,
#include "platform/posix/subset_functions.h"
#undef PAK_SUBSET_FUNCTION
};

// The repeat count of an arming that fails every counted call from its first one on:
// a disk that stays full, a file that stays locked.
inline constexpr unsigned kFaultForever = ~0u;

inline constexpr int kFaultFunctionCount = sizeof kFaultFunctions / sizeof kFaultFunctions[0];

// The function's Win32 name, for messages.
inline const char* FaultName(FaultFunction function) {
  static const char* const names[] = {
#define PAK_SUBSET_FUNCTION(result, name, parameters) #name,
#include "platform/posix/subset_functions.h"
#undef PAK_SUBSET_FUNCTION
  };
  return names[static_cast<int>(function)];
}
