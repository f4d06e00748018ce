// The lexical and the resolved check of a target path.
#include "extract/target_path_check.h"

#include <cstring>

#include "archive/name_chars.h"
#include "platform/platform.h"

namespace pak {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringCase(const char* text, std::size_t length, const char* upper) {
  if (std::strlen(upper) != length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (Upper(text[i]) != upper[i]) return false;
  return true;
}

// Windows takes a component as a device when the part before its first '.',
// without trailing spaces, is a device name; COM and LPT also count with the
// superscript digits 1 to 3 of the ANSI code page.
bool IsDeviceName(const char* component, std::size_t length) {
  std::size_t base = 0;
  while (base < length && component[base] != '.') ++base;
  while (base > 0 && component[base - 1] == ' ') --base;
  static const char* const plainDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* device : plainDevices)
    if (EqualsIgnoringCase(component, base, device)) return true;
  if (base != 4) return false;
  const bool numbered = EqualsIgnoringCase(component, 3, "COM") || EqualsIgnoringCase(component, 3, "LPT");
  const unsigned char digit = static_cast<unsigned char>(component[3]);
  return numbered && ((digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3);
}

bool OnlyDotsAndSpaces(const char* component, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (component[i] != '.' && component[i] != ' ') return false;
  return true;
}

}  // namespace

bool NameStaysBelow(const char* name) {
  if (std::strchr(name, ':') != nullptr) return false;
  const char* component = name;
  const std::size_t nameLength = std::strlen(name);
  for (;;) {
    // Up to the next separator; the second byte of a two-byte character is none.
    const std::size_t rest = nameLength - static_cast<std::size_t>(component - name);
    std::size_t length = 0;
    while (component[length] != '\0' && !IsSlashOrBackslash(component[length]))
      length += CharBytes(component, length, rest);
    const bool last = component[length] == '\0';
    // "." stays where it is; the file itself needs a name of its own.
    const bool here = length == 1 && component[0] == '.';
    if (IsDeviceName(component, length) || (length > 0 && !here && OnlyDotsAndSpaces(component, length)) ||
        (last && (length == 0 || here)))
      return false;
    if (last) return true;
    component += length + 1;
  }
}

bool PathResolvesBelow(const char* path, std::size_t prefixLength) {
  if (prefixLength == 0 || prefixLength >= MAX_PATH) return false;
  char prefix[MAX_PATH];
  std::memcpy(prefix, path, prefixLength);
  prefix[prefixLength] = '\0';

  char resolvedPrefix[MAX_PATH];
  char resolvedPath[MAX_PATH];
  const DWORD prefixLengthResolved = GetFullPathNameA(prefix, MAX_PATH, resolvedPrefix, nullptr);
  if (prefixLengthResolved == 0 || prefixLengthResolved >= MAX_PATH) return false;
  const DWORD pathLengthResolved = GetFullPathNameA(path, MAX_PATH, resolvedPath, nullptr);
  if (pathLengthResolved == 0 || pathLengthResolved >= MAX_PATH) return false;

  if (pathLengthResolved <= prefixLengthResolved ||
      std::memcmp(resolvedPath, resolvedPrefix, prefixLengthResolved) != 0)
    return false;
  // The prefix must end where a component of the path ends, and something
  // must follow it.
  DWORD below = prefixLengthResolved;
  if (!IsSlashOrBackslash(resolvedPrefix[below - 1])) {
    if (!IsSlashOrBackslash(resolvedPath[below])) return false;
    ++below;
  }
  return pathLengthResolved > below;
}

}  // namespace pak
