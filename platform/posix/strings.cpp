// LoadStringA over the string table that the module hands the layer (string_table.h).
#include <cstring>

#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"
#include "platform/posix/string_table.h"

namespace {

// A Win32 string table is stored in blocks of 16 IDs (block = id / 16); an ID of an existing
// block without a string of its own fails differently from an ID whose block is missing.
bool BlockExists(UINT id) {
  for (std::size_t i = 0; i < kStringTableSize; ++i) {
    if (kStringTable[i].id / 16 == id / 16) return true;
  }
  return false;
}

const char* FindText(UINT id) {
  for (std::size_t i = 0; i < kStringTableSize; ++i) {
    if (kStringTable[i].id == id) return kStringTable[i].text;
  }
  return nullptr;
}

}  // namespace

// There is one module, so the instance is not looked at.
int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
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
  const char* text = FindText(id);
  if (text == nullptr || text[0] == '\0') {
    buffer[0] = '\0';
    // In an existing block the last error stays as it was; without a block it is set.
    if (!BlockExists(id)) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  std::size_t length = std::strlen(text);
  std::size_t room = static_cast<std::size_t>(bufferMax) - 1;
  std::size_t copied = length < room ? length : room;
  std::memcpy(buffer, text, copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}
