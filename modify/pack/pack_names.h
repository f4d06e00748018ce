// The names a packed file gets: its source path, its archive name, the
// length limit, and the case-blind key under which names are looked up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace pak {

// The longest archive name packing stores, so that the terminator always lies
// inside the 56-byte name field.
constexpr std::size_t MaxPackedNameLength = 50;

// sourcePath = sourceDirectory, '\', name, in a buffer of MAX_PATH bytes.
// False, with an empty string in sourcePath, when it does not fit.
bool BuildSourcePath(char* sourcePath, const char* sourceDirectory, const char* name);

// archiveName = the prefix (zero-terminated, shorter than MAX_PATH) followed
// by the selected name in archive form, in a buffer of MAX_PATH bytes.
// Returns the length, or -1 when it does not fit; archiveName then holds, as
// far as it fits, the name it would have been.
int BuildArchiveName(char* archiveName, const char* prefix, const char* name);

// text = first directly followed by second, cut to the buffer of textSize bytes.
void JoinText(char* text, std::size_t textSize, const char* first, const char* second);
// Room for a name and a message behind it.
constexpr std::size_t NameMessageSize = MAX_PATH + 200;

// Folds names the way CompareStringA with NORM_IGNORECASE rates them equal in
// Windows-1252: lower case (the platform's CharLowerBuffA), the soft hyphen
// left out, and the letters that compare equal to two letters (ae, oe, th,
// ss, and the circumflex accent as '^') spelled out. Names that compare equal
// always get the same key; names with the same key still go to CompareStringA.
class NameFolder {
 public:
  NameFolder();
  // The hash of the key of name[0 .. length) (the name stops earlier at a zero).
  std::uint32_t Hash(const char* name, std::size_t length) const;

 private:
  BYTE lower_[256];
};

}  // namespace pak
