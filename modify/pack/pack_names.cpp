// Building the source path and the archive name of a packed file, and the
// case-blind key of a name.
#include "modify/pack/pack_names.h"

#include <cstring>

#include "archive/name_conversion.h"
#include "archive/shown_name.h"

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

bool BuildArchiveName(char* archiveName, const char* prefix, const char* name,
                      std::size_t* length) {
  const std::size_t prefixLength = std::strlen(prefix);
  if (prefixLength >= MAX_PATH) return false;
  std::memcpy(archiveName, prefix, prefixLength + 1);
  const ArchiveFormPath converted =
      HostToArchivePath(name, std::strlen(name), HostPathVariant::PackedName,
                        archiveName + prefixLength, MAX_PATH - prefixLength);
  *length = prefixLength + converted.length;
  return converted.fits;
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

namespace {

// The shown key of name[0 .. length), stopping earlier at a zero, in a buffer
// of MAX_PATH bytes (a longer name is cut: no packed name is that long).
void PackedKey(const char* name, std::size_t length, char* key) {
  std::size_t used = 0;
  while (used < length && used < MAX_PATH - 1 && name[used] != '\0') ++used;
  ShownNameKey(name, used, key);
}

}  // namespace

bool NameKeyHash(const char* name, std::size_t length, std::uint32_t* hash) {
  // Zero-terminated, so that an empty name has a key too.
  char text[MAX_PATH];
  PackedKey(name, length, text);
  // A key takes a few bytes per character; names are at most 56 characters.
  BYTE key[2048];
  const int size = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, text, -1,
                                reinterpret_cast<char*>(key), sizeof key);
  if (size <= 0) return false;
  // FNV-1a over the bytes of the key.
  std::uint32_t value = 2166136261u;
  for (int i = 0; i < size; ++i) value = (value ^ key[i]) * 16777619u;
  *hash = value;
  return true;
}

bool SamePackedName(const char* a, const char* b, bool* failed) {
  char keyA[MAX_PATH];
  char keyB[MAX_PATH];
  PackedKey(a, MAX_PATH, keyA);
  PackedKey(b, MAX_PATH, keyB);
  const int compared = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, keyA, -1, keyB, -1);
  if (compared == 0) *failed = true;
  return compared == CSTR_EQUAL;
}

}  // namespace pak
