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

// archiveName = the prefix (zero-terminated) followed by the selected name in
// archive form, in a buffer of MAX_PATH bytes, and its length in *length.
// False when it does not fit; archiveName then holds, as far as it fits, the
// name it would have been.
bool BuildArchiveName(char* archiveName, const char* prefix, const char* name, std::size_t* length);

// text = first directly followed by second, cut to the buffer of textSize bytes.
void JoinText(char* text, std::size_t textSize, const char* first, const char* second);
// Room for a name and a message behind it.
constexpr std::size_t NameMessageSize = MAX_PATH + 200;

// Packing compares names as the listing shows them (ShownNameKey: a stored
// '\' as '/', no empty component), regardless of case.

// The hash under which packing looks names up regardless of case: that of
// the sort key LCMapStringA makes with NORM_IGNORECASE of the shown key,
// which is the same for two keys exactly when CompareStringA with
// NORM_IGNORECASE rates them equal, on every ANSI code page. Names of one hash still go to
// CompareStringA. name[0 .. length) stops earlier at a zero. False when no
// key can be made: the caller then compares name by name.
bool NameKeyHash(const char* name, std::size_t length, std::uint32_t* hash);

// True when `a` and `b` (zero-terminated) are the same name to packing: their
// shown keys are equal by CompareStringA with NORM_IGNORECASE. When the system
// cannot compare them, *failed is set: packing cannot tell which entry a file
// replaces, and must not guess.
bool SamePackedName(const char* a, const char* b, bool* failed);

}  // namespace pak
