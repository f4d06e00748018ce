// The order in which pak add hands its files to the plug-in: the byte order
// of the names the entries will carry, so that the same tree gives the same
// archive whatever order the file system lists it in.
#pragma once

#include <string>
#include <vector>

#include "tools/plan/source_items.h"

namespace pakcli {

// The name an item of a group will carry in the archive below the current
// path: '/' between components, in lower case by the ANSI mapping, as the
// plug-in stores it.
std::string StoredName(const std::string& hostName);

// Sorts the items of every group by StoredName; equal names keep their order.
void SortByStoredName(std::vector<SourceGroup>* groups);

}  // namespace pakcli
