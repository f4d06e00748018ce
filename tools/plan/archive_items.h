// What an archive holds, as its listing shows it, and the PATHs a user names
// inside it resolved to the selections a file manager would make.
#pragma once

#include <string>
#include <vector>

#include "hostapi/host_interface.h"

namespace pakcli {

// One listed entry: its path in host form ('\' separators) and its size.
struct ListedEntry {
  std::string path;
  DWORD size;
};

// A selected item inside the archive: a name in the directory `parent`, both
// in host form, as the selection of a file manager showing that directory.
struct ArchiveItem {
  std::string parent;
  std::string name;
  bool directory;
  double size;  // the file's size, or the sum of the sizes below the directory
};

// `path` without the separators at its end: a PATH inside the archive names
// a file or directory the same with or without them.
std::string WithoutTrailingSeparators(std::string path);

// The path of a listing record as a file manager shows it: the record's
// folder and name, '\\' between them, without the empty components that a
// leading '/' or a doubled separator of the stored name leaves in the folder
// part (the second byte of a two-byte character is no separator).
std::string ListedPath(const char* directory, const char* name);

enum class Resolution { Resolved, Missing, Ambiguous };

// A PATH that names nothing, or several names that differ only in case.
struct ResolveProblem {
  std::string path;
  std::vector<std::string> candidates;  // Ambiguous: the names it could mean
};

// Resolves each PATH against the listing, in the given order and without
// repeats: the file or directory of exactly that name, else the one whose
// name is equal regardless of case (the ANSI mapping of letter case). Stops
// at the first PATH that names nothing or more than one.
Resolution ResolveArchivePaths(const std::vector<ListedEntry>& entries,
                               const std::vector<std::string>& paths,
                               std::vector<ArchiveItem>* items, ResolveProblem* problem);

// The items grouped by parent directory, the groups in the order in which
// their first item was named.
std::vector<std::vector<ArchiveItem>> GroupByParent(const std::vector<ArchiveItem>& items);

// The items as one selection: their deepest common directory, and each item
// named relative to it ('\' between components). An item whose relative name
// would hold "__$UPDIR" after its start (which a selected name cannot carry)
// stays named in its own directory, in a group of its own; those groups
// follow the first. Every group's items share its `parent`.
std::vector<std::vector<ArchiveItem>> GroupUnderCommonDirectory(const std::vector<ArchiveItem>& items);

// The current path handed to the plug-in for the directory `parent`: one
// '\' in front, which the plug-in drops, so that a name stored with a
// leading '/' keeps it.
std::string CurrentPathOf(const std::string& parent);

}  // namespace pakcli
