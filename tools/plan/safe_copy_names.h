// The names of the copies that add, delete and compact --safe make beside an
// archive: what makes them, what finds their leftovers, and what keeps an
// extraction from writing over one.
#pragma once

#include <string>

namespace pakcli {

// The start of every copy's name: a copy of a.pak is .a.pak.pak-safe-XXXXXX.
std::string SafeCopyPrefix(const std::string& archiveName);

// A fresh name for a copy of the archive named `archiveName`.
std::string NewSafeCopyName(const std::string& archiveName);

// True when `fileName` has exactly the form of a copy of `archiveName`; no
// other file is ever taken for one.
bool IsSafeCopyName(const std::string& fileName, const std::string& archiveName);

}  // namespace pakcli
