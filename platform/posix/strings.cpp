// LoadStringA over the string table of the module that the instance handle names
// (module_resources.h).
#include <cstring>

#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"
#include "platform/posix/module_resources.h"

namespace {

// A Win32 string table is stored in blocks of 16 IDs (block = id / 16); an ID of an existing
// block without a string of its own fails differently from an ID whose block is missing.
bool BlockExists(const ModuleResources& module, UINT id) {
  for (std::size_t i = 0; i < module.stringCount; ++i) {
    if (module.strings[i].id / 16 == id / 16) return true;
  }
  return false;
}

const char* FindText(const ModuleResources& module, UINT id) {
  for (std::size_t i = 0; i < module.stringCount; ++i) {
    if (module.strings[i].id == id) return module.strings[i].text;
  }
  return nullptr;
}

}  // namespace

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
  if (FaultHit(FaultFunction::LoadStringA)) {
    if (buffer != nullptr && bufferMax > 0) buffer[0] = '\0';  // as a real failure leaves it
    return 0;
  }
  if (buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Measured on Wine: no room at all gives -1 and leaves buffer and last error alone.
  if (bufferMax <= 0) return -1;
  // A null instance is the program, which carries no string table here.
  static const ModuleResources kNoResources = {nullptr, 0};
  const ModuleResources& module =
      instance != nullptr ? *reinterpret_cast<const ModuleResources*>(instance) : kNoResources;
  const char* text = FindText(module, id);
  if (text == nullptr || text[0] == '\0') {
    buffer[0] = '\0';
    // In an existing block the last error stays as it was; without a block it is set.
    if (!BlockExists(module, id)) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  std::size_t length = std::strlen(text);
  std::size_t room = static_cast<std::size_t>(bufferMax) - 1;
  std::size_t copied = length < room ? length : room;
  std::memcpy(buffer, text, copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}
