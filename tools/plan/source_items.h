// The files and folders that add takes from disk, as the walk found them.
#pragma once

#include <string>
#include <vector>

namespace pakcli {

// One item on disk, named relative to its group's directory ('\' separators).
struct SourceItem {
  std::string name;
  bool directory;
  double size;
  std::string shown;  // the path as the user named it, for messages
};

// The items to add from one directory on disk (in host form).
struct SourceGroup {
  std::string directory;
  std::vector<SourceItem> items;
};

}  // namespace pakcli
