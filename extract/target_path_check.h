// Whether a path built by the entry writer stays inside its prefix directory.
#pragma once

#include <cstddef>

namespace pak {

// True when `name`, a host-form name to be placed behind a directory, cannot
// by its letters leave that directory or name a device: it holds no ':' (a
// drive or a data stream), none of its components is a device name (CON,
// PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension) or made only of dots
// and spaces other than "." (Windows strips trailing dots and spaces, so such
// a component names the directory itself or a step up), and its last
// component is a name, not empty and not ".". Leading and doubled separators
// name nothing: the name stays behind the directory.
bool NameStaysBelow(const char* name);

// True when path[prefixLength ..] is non-empty and the whole path, resolved by
// GetFullPathNameA, lies below path[0 .. prefixLength) resolved the same way.
bool PathResolvesBelow(const char* path, std::size_t prefixLength);

}  // namespace pak
