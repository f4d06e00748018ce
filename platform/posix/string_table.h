// The module's string table as the layer's LoadStringA reads it. The module defines it,
// in the place of the string-table resource a Windows module carries.
#pragma once

#include <cstddef>

#include "platform/posix/win32_subset.h"

struct StringTableEntry {
  UINT id;
  const char* text;
};

extern const StringTableEntry kStringTable[];
extern const std::size_t kStringTableSize;  // entries in kStringTable
