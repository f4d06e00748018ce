// Text in the ANSI code page, Windows-1252: CharLowerBuffA, CompareStringA, the sort
// keys of LCMapStringA and IsDBCSLeadByte.
#include <climits>
#include <cstring>
#include <string>

#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"

namespace {

// The lower-case letter of a Windows-1252 byte: A-Z; the Latin-1 capitals 0xC0-0xDE
// except the multiplication sign 0xD7; and S, OE, Z with caron/ligature and Y diaeresis.
unsigned char ToLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

// The sequence Windows compares a string as (measured on Wine 8 with code page 1252): the
// NUL and the soft hyphen weigh nothing; the ligatures and thorn and sharp s weigh as the
// letters they stand for; the modifier circumflex 0x88 weighs as '^'.
// Writes what the byte `c` weighs as at `out` (none, one or two characters)
// and returns how many.
int Collation(unsigned char c, char out[2]) {
  const auto two = [out](char a, char b) {
    out[0] = a;
    out[1] = b;
    return 2;
  };
  switch (c) {
    case 0x00: case 0xAD: return 0;
    case 0x88: out[0] = '^'; return 1;
    case 0x8C: return two('O', 'E');
    case 0x9C: return two('o', 'e');
    case 0xC6: return two('A', 'E');
    case 0xE6: return two('a', 'e');
    case 0xDE: return two('T', 'H');
    case 0xFE: return two('t', 'h');
    case 0xDF: return two('s', 's');
    default: out[0] = static_cast<char>(c); return 1;
  }
}

std::size_t LengthOf(const char* text, int count) {
  return count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
}

std::string CollationKey(const char* text, int count) {
  const std::size_t length = LengthOf(text, count);
  std::string key;
  key.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    char weighs[2];
    key.append(weighs, static_cast<std::size_t>(Collation(static_cast<unsigned char>(text[i]), weighs)));
  }
  return key;
}

int Order(int difference) {
  return difference < 0 ? CSTR_LESS_THAN : difference > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

}  // namespace

// Windows-1252 is a single-byte code page: no byte starts a two-byte character.
BOOL IsDBCSLeadByte(BYTE) { return FALSE; }

DWORD CharLowerBuffA(LPSTR text, DWORD length) {
  if (FaultHit(FaultFunction::CharLowerBuffA)) return 0;
  if (text == nullptr || length == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);  // Wine says so for an empty buffer as well
    return 0;
  }
  for (DWORD i = 0; i < length; ++i) {
    text[i] = static_cast<char>(ToLower(static_cast<unsigned char>(text[i])));
  }
  return length;
}

int CompareStringA(LCID, DWORD flags, LPCSTR string1, int count1, LPCSTR string2, int count2) {
  if (FaultHit(FaultFunction::CompareStringA)) return 0;
  if (string1 == nullptr || string2 == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string key1 = CollationKey(string1, count1);
  std::string key2 = CollationKey(string2, count2);
  // First the letters regardless of case, in byte order (a simplification of the
  // linguistic order: equality is exact, the order of different letters is not).
  std::size_t common = key1.size() < key2.size() ? key1.size() : key2.size();
  for (std::size_t i = 0; i < common; ++i) {
    unsigned char a = ToLower(static_cast<unsigned char>(key1[i]));
    unsigned char b = ToLower(static_cast<unsigned char>(key2[i]));
    if (a != b) return Order(a < b ? -1 : 1);
  }
  if (key1.size() != key2.size()) return Order(key1.size() < key2.size() ? -1 : 1);
  if ((flags & NORM_IGNORECASE) != 0) return CSTR_EQUAL;
  // Then case, at the first letter that differs in it: lower case sorts first.
  for (std::size_t i = 0; i < key1.size(); ++i) {
    if (key1[i] != key2[i]) {
      bool firstIsLower = ToLower(static_cast<unsigned char>(key1[i])) ==
                          static_cast<unsigned char>(key1[i]);
      return firstIsLower ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
  }
  return CSTR_EQUAL;
}

int LCMapStringA(LCID, DWORD flags, LPCSTR source, int sourceCount, LPSTR destination,
                 int destinationSize) {
  if (FaultHit(FaultFunction::LCMapStringA)) return 0;
  // Only the case-blind sort key is provided: it is all the plug-in asks for.
  if (flags != (LCMAP_SORTKEY | NORM_IGNORECASE)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (source == nullptr || sourceCount == 0 || destinationSize < 0 ||
      (destinationSize > 0 && destination == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The key is the case-folded sequence that CompareStringA compares, ended by a 0 that
  // no folded byte equals. So two keys compared byte by byte (unsigned, up to and with
  // the first 0) order as CompareStringA with NORM_IGNORECASE orders their strings, and
  // are equal exactly when it says CSTR_EQUAL.
  // Measured first, then written straight into the destination.
  const std::size_t length = LengthOf(source, sourceCount);
  std::size_t keyLength = 0;
  char weighs[2];
  for (std::size_t i = 0; i < length; ++i)
    keyLength += static_cast<std::size_t>(Collation(static_cast<unsigned char>(source[i]), weighs));
  if (keyLength >= static_cast<std::size_t>(INT_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int size = static_cast<int>(keyLength) + 1;
  if (destinationSize == 0) return size;  // the size the key needs
  if (size > destinationSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  char* out = destination;
  for (std::size_t i = 0; i < length; ++i) {
    const int n = Collation(static_cast<unsigned char>(source[i]), weighs);
    for (int k = 0; k < n; ++k) *out++ = static_cast<char>(ToLower(static_cast<unsigned char>(weighs[k])));
  }
  *out = '\0';
  return size;
}
