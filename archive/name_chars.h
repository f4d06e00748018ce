// Names character by character in the ANSI code page: the second byte of a
// two-byte character is never a separator, a dot or the start of "__$UPDIR",
// whatever its value (on code page 932 it is often a '\').
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace pak {

// The bytes of the character at text[at], within text[0 .. length): 2 for a
// lead byte with a byte behind it, else 1. No code page has a lead byte below
// 0x80, so ASCII is answered without asking the system.
inline std::size_t CharBytes(const char* text, std::size_t at, std::size_t length) {
  const BYTE c = static_cast<BYTE>(text[at]);
  return c >= 0x80 && at + 1 < length && IsDBCSLeadByte(c) ? 2 : 1;
}

// The separators of a Windows path, and of a stored name wherever it is
// shown or looked up.
inline bool IsSlashOrBackslash(char c) { return c == '/' || c == '\\'; }

}  // namespace pak
