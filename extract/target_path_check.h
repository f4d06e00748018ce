// Whether a path built by the entry writer stays inside its prefix directory.
#pragma once

#include <cstddef>

namespace pak {

// True when `name`, a host-form name to be placed behind a directory, cannot
// by its letters leave that directory or name a device: it does not begin
// with '\' or '/', holds no ':' (a drive or a data stream), and none of its
// components is a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with
// an extension) or made only of dots and spaces (Windows strips trailing dots
// and spaces, so such a component names the directory itself or a step up).
bool NameStaysBelow(const char* name);

// True when path[prefixLength ..] is non-empty and the whole path, resolved by
// GetFullPathNameA, lies below path[0 .. prefixLength) resolved the same way.
bool PathResolvesBelow(const char* path, std::size_t prefixLength);

}  // namespace pak
