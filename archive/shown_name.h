// A stored name as the listing shows it: the one key under which every
// lookup, every index and packing's replacement compare names.
#pragma once

#include <cstddef>

#include "archive/pak_format.h"

namespace pak {

// Room for the key of any stored name and its terminator.
constexpr std::size_t ShownNameSize = PakNameSize + 1;

// The key of name[0 .. length): the listing splits a name at '/' and at a
// stored '\' alike (the second byte of a two-byte character is no
// separator), and the host shows no empty component, so a leading separator
// and an empty component in between leave nothing in the key. The key holds
// the non-empty components joined by '/' and, behind the last separator,
// the name's own last component (empty for a name that ends with one).
// Writes it zero-terminated into out[0 .. length] (out may be name: the key
// is never longer) and returns its length. The stored bytes stay as they are.
std::size_t ShownNameKey(const char* name, std::size_t length, char* out);

// The key of an entry's stored name, into out[0 .. ShownNameSize).
inline std::size_t EntryShownKey(const PakEntry& entry, char* out) {
  return ShownNameKey(entry.name, EntryNameLength(entry), out);
}

// Where in name[0 .. length) the part behind the first `keyLength`
// characters of its key starts, separators behind them passed over: the
// name below a directory of the listing that the key begins with. 0 for a
// keyLength of 0 (the whole name).
std::size_t StoredPositionBehind(const char* name, std::size_t length, std::size_t keyLength);

// Where the last component of name[0 .. length) starts: behind its last
// separator, or 0.
std::size_t LastComponentStart(const char* name, std::size_t length);

}  // namespace pak
