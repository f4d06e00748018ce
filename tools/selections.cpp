// The enumerators of the console host and the walk that collects files to add.
#include "tools/selections.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "hostlib/path_forms.h"
#include "platform/fault_pause.h"
#include "tools/console_host.h"
#include "tools/system.h"

namespace fs = std::filesystem;

// Feeds the plug-in names one call at a time and gathers from disk the files and folders an add is
// to store. Both enumerators find their object through the context pointer, step its own cursor
// and return null once the items run out. The name returned points into the item list itself, so
// that list must stay alive and unchanged while the plug-in enumerates. CollectSources fills such
// lists: one group per parent folder, with AddDirectory recursing and AddFile recording sizes.
const char* WINAPI ArchiveSelection::Next(int, int* directoryFlag, double* size,
                                          EnumeratorContext context) {
  const FaultPause pause;
  ArchiveSelection* self = reinterpret_cast<ArchiveSelection*>(context);
  if (self->next_ >= self->items_.size()) return nullptr;
  const ArchiveItem& item = self->items_[self->next_++];
  *directoryFlag = item.directory ? 1 : 0;
  *size = item.size;
  return item.name.c_str();
}

const char* WINAPI SourceGroupSelection::Next(int, DWORD*, int* directoryFlag, double* size,
                                              EnumeratorContext context) {
  const FaultPause pause;
  SourceGroupSelection* self = reinterpret_cast<SourceGroupSelection*>(context);
  if (self->next_ >= self->group_.items.size()) return nullptr;
  const SourceItem& item = self->group_.items[self->next_++];
  *directoryFlag = item.directory ? 1 : 0;
  *size = item.size;
  return item.name.c_str();
}

namespace {

// What one given path's walk carries down the recursion. `items` points into an element of the
// groups vector, so it holds only until that vector next grows.
struct Walk {
  fs::path archive;
  bool archiveExists;
  ConsoleHost& host;
  std::vector<SourceItem>* items;
  std::string* error;
};

// Compares the files themselves, not their spelling, so another path to the same archive matches
// too. A comparison that fails counts as no match.
bool IsTheArchive(const fs::path& path, const Walk& walk) {
  std::error_code ec;
  return walk.archiveExists && fs::equivalent(path, walk.archive, ec);
}

// Adds the file at `path` under `name`, unless it is the archive itself.
CollectSourcesResult AddFile(const fs::path& path, const std::string& name, Walk& walk) {
  if (IsTheArchive(path, walk)) {
    walk.host.Say("skipping " + path.string() + ": it is the archive itself");
    // A skip still counts as Collected, so the walk goes on to the next file.
    return CollectSourcesResult::Collected;
  }
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    *walk.error = path.string() + ": " + ec.message();
    return CollectSourcesResult::Failed;
  }
  walk.items->push_back(SourceItem{name, false, static_cast<double>(size)});
  return CollectSourcesResult::Collected;
}

// Adds the directory at `path` under `name` and everything below it, each
// directory's contents in name order so that archives come out the same
// from one run to the next.
CollectSourcesResult AddDirectory(const fs::path& path, const std::string& name, Walk& walk) {
  // The folder goes in ahead of its contents, so an empty one is kept too: "docs" holding "a.txt"
  // gives "docs", then "docs\a.txt".
  walk.items->push_back(SourceItem{name, true, 0});
  std::error_code ec;
  std::vector<fs::directory_entry> children;
  // An error in opening or in stepping ends the loop with `ec` set, and the check below tells it
  // from a plain end.
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    children.push_back(*it);
  if (ec) {
    *walk.error = path.string() + ": " + ec.message();
    return CollectSourcesResult::Failed;
  }
  std::sort(children.begin(), children.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) {
              return a.path().filename() < b.path().filename();
            });
  for (const fs::directory_entry& child : children) {
    if (InterruptPending()) return CollectSourcesResult::Interrupted;
    const std::string childName = name + "\\" + child.path().filename().string();
    CollectSourcesResult result = CollectSourcesResult::Collected;
    if (child.is_directory(ec)) {
      // is_directory follows links, so a linked folder gets this far. Entering it could loop
      // forever if it led back to a parent. A link given as a path itself is walked, since
      // CollectSources makes no such test.
      if (child.is_symlink(ec)) {
        walk.host.Say("skipping " + child.path().string() + ": a link to a directory");
      } else {
        result = AddDirectory(child.path(), childName, walk);
      }
    } else if (child.is_regular_file(ec)) {
      result = AddFile(child.path(), childName, walk);
    } else {
      // A link whose target is gone ends here with a notice, whereas a given path that doesn't
      // exist fails the whole call.
      walk.host.Say("skipping " + child.path().string() + ": not a file or directory");
    }
    if (result != CollectSourcesResult::Collected) return result;
  }
  return CollectSourcesResult::Collected;
}

}  // namespace

// Stops at the first path that fails or is interrupted; *groups then keeps what was gathered up to
// that point.
CollectSourcesResult CollectSources(const std::vector<std::string>& paths,
                                    const std::string& archivePath, ConsoleHost& host,
                                    std::vector<SourceGroup>* groups, std::string* error) {
  std::error_code ec;
  const fs::path archive = LocalPath(archivePath);
  const bool archiveExists = fs::exists(archive, ec);
  std::map<std::string, std::size_t> groupOf;
  for (const std::string& given : paths) {
    const std::string full = HostPath(FullPath(given));
    const std::string::size_type slash = full.rfind('\\');
    // A drive root such as "C:\" has its last slash at 2 and length 3, so no name is left to store
    // it under.
    if (slash == std::string::npos || slash + 1 == full.size()) {
      *error = given + ": names no file or directory inside a directory";
      return CollectSourcesResult::Failed;
    }
    const fs::path local = LocalPath(full);
    if (!fs::exists(local, ec)) {
      *error = given + ": no such file or directory";
      return CollectSourcesResult::Failed;
    }
    // The map holds indexes, which stay right as the vector grows. With *groups empty, "C:\a\x"
    // enters "C:\a" as 0 and adds group 0; "C:\a\y" then finds 0 and joins it.
    const auto found = groupOf.emplace(full.substr(0, slash), groups->size());
    if (found.second) groups->push_back(SourceGroup{full.substr(0, slash), {}});
    Walk walk{archive, archiveExists, host, &(*groups)[found.first->second].items, error};
    const std::string name = full.substr(slash + 1);
    CollectSourcesResult result;
    if (fs::is_directory(local, ec)) {
      result = AddDirectory(local, name, walk);
    } else if (fs::is_regular_file(local, ec)) {
      result = AddFile(local, name, walk);
    } else {
      *error = given + ": not a file or directory";
      result = CollectSourcesResult::Failed;
    }
    if (result != CollectSourcesResult::Collected) return result;
  }
  return CollectSourcesResult::Collected;
}
