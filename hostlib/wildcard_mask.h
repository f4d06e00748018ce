// The mask rule of our hosts, the way a file manager treats file masks:
// - '*' matches any run of characters (also none), '?' exactly one; every
//   other character matches itself without regard to letter case (ASCII and
//   the letters of Windows-1252).
// - A mask without '/' is matched against the entry's file name (the part of
//   the name behind its last '/'), so "*.txt" finds .txt files at any depth; a
//   mask with '/' is matched against the whole name, and there '*' also
//   matches across '/' ("docs/*" takes everything below docs).
// - A mask that ends in ".*" also matches a name without a dot (hasDot 0), as
//   "*.*" matches README; otherwise "." must match a dot.
// - The empty mask matches nothing.
#pragma once

#include <cstddef>

// Prepares `mask` into a 260-byte slot.
void CompileWildcardMask(char* slot, const char* mask);

// True when `name` (an entry's whole name, '/'-separated) matches the
// prepared slot; `hasDot` tells whether the file name holds a '.'.
bool MatchWildcardMask(const char* name, const char* slot, int hasDot);

constexpr std::size_t MaskSlotSize = 260;
