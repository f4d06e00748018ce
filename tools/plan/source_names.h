// The names under which add stores what a PATH names on disk, as tar names
// its members: a relative PATH keeps its folders, an absolute one or one that
// climbs out with ".." loses its leading part; and paths as pak shows them.
#pragma once

#include <string>

namespace pakcli {

// A PATH given without -C, taken apart.
struct SourceSplit {
  std::string directory;  // the folder it is taken from, in host form
  std::string name;       // its path below that folder (host form); empty: the folder's contents
  std::string shown;      // the PATH cleaned, as the user writes paths
  std::string dropped;    // the leading part that is not stored: a root, or ".." components
};

SourceSplit SplitSourcePath(const std::string& given);

// `path` with "." and empty components dropped, in the user's separators.
std::string CleanShown(const std::string& path);

// A folder inside the archive (--into) cleaned: '.' and empty components
// dropped, '\' between components. False when a component is "..".
bool CleanArchiveFolder(const std::string& given, std::string* folder);

}  // namespace pakcli
