// Building the source path and the archive name of a packed file, and the
// case-blind key of a name.
#include "modify/pack/pack_names.h"

#include <cstring>

#include "archive/name_conversion.h"

namespace pak {

bool BuildSourcePath(char* sourcePath, const char* sourceDirectory, const char* name) {
  const std::size_t directoryLength = std::strlen(sourceDirectory);
  const std::size_t nameLength = std::strlen(name);
  if (directoryLength >= MAX_PATH || nameLength >= MAX_PATH - directoryLength - 1) {
    sourcePath[0] = '\0';
    return false;
  }
  std::memcpy(sourcePath, sourceDirectory, directoryLength);
  sourcePath[directoryLength] = '\\';
  std::memcpy(sourcePath + directoryLength + 1, name, nameLength + 1);
  return true;
}

int BuildArchiveName(char* archiveName, const char* prefix, const char* name) {
  const std::size_t prefixLength = std::strlen(prefix);
  if (prefixLength >= MAX_PATH) return -1;
  std::memcpy(archiveName, prefix, prefixLength + 1);
  const int converted = HostToArchivePath(name, std::strlen(name), HostPathVariant::PackedName,
                                          archiveName + prefixLength, MAX_PATH - prefixLength);
  return converted < 0 ? -1 : static_cast<int>(prefixLength) + converted;
}

void JoinText(char* text, std::size_t textSize, const char* first, const char* second) {
  std::size_t used = 0;
  const char* const parts[] = {first, second};
  for (const char* part : parts) {
    const std::size_t length = std::strlen(part);
    const std::size_t room = textSize - 1 - used;
    const std::size_t copied = length < room ? length : room;
    std::memcpy(text + used, part, copied);
    used += copied;
  }
  text[used] = '\0';
}

NameFolder::NameFolder() {
  char table[256];
  for (int c = 0; c < 256; ++c) table[c] = static_cast<char>(c);
  CharLowerBuffA(table + 1, 255);
  for (int c = 0; c < 256; ++c) lower_[c] = static_cast<BYTE>(table[c]);
}

namespace {

// FNV-1a over the bytes of the key.
struct KeyHash {
  std::uint32_t value = 2166136261u;
  void Add(BYTE c) { value = (value ^ c) * 16777619u; }
  void Add(BYTE first, BYTE second) {
    Add(first);
    Add(second);
  }
};

}  // namespace

std::uint32_t NameFolder::Hash(const char* name, std::size_t length) const {
  KeyHash hash;
  for (std::size_t i = 0; i < length && name[i] != '\0'; ++i) {
    const BYTE c = lower_[static_cast<BYTE>(name[i])];
    switch (c) {
      case 0xAD:  // soft hyphen: ignored
        break;
      case 0xE6:  // ae
        hash.Add('a', 'e');
        break;
      case 0x9C:  // oe
        hash.Add('o', 'e');
        break;
      case 0xFE:  // thorn
        hash.Add('t', 'h');
        break;
      case 0xDF:  // sharp s
        hash.Add('s', 's');
        break;
      case 0x88:  // modifier circumflex
        hash.Add('^');
        break;
      default:
        hash.Add(c);
    }
  }
  return hash.value;
}

}  // namespace pak
