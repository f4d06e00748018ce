// What a module's instance handle stands for in the POSIX layer: its resources, of which
// LoadStringA reads the string table. As on Windows, the handle leads to the module's own
// data, so the layer needs nothing of the module at link time.
#pragma once

#include <cstddef>

#include "platform/posix/win32_subset.h"

struct StringTableEntry {
  UINT id;
  const char* text;
};

struct ModuleResources {
  const StringTableEntry* strings;
  std::size_t stringCount;  // entries in strings
};

// The instance handle of a module whose resources are `resources`.
inline HINSTANCE ModuleInstanceOf(const ModuleResources* resources) {
  return reinterpret_cast<HINSTANCE>(const_cast<ModuleResources*>(resources));
}
