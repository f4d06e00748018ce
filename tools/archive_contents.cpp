// ArchiveListing and the resolution of PATHs inside an archive.
#include "tools/archive_contents.h"

#include <map>
#include <set>

#include "hostlib/path_forms.h"
#include "platform/fault_pause.h"

void WINAPI ArchiveListing::ClearListing() {
  const FaultPause pause;
  entries.clear();
}

// Joins the directory and the record's name with '\'; an empty directory is the archive's top
// level and gets no separator.
BOOL WINAPI ArchiveListing::AddFileRecord(const char* directory, HostFileRecord* record) {
  const FaultPause pause;
  std::string path = directory;
  if (!path.empty()) path += '\\';
  path += record->name;
  // The path is copied before the name's memory is given back below.
  entries.push_back(ListedEntry{path, record->size});
  // The name memory is the host's once the record is accepted.
  host_.FreeMemory(record->name);
  return TRUE;
}

std::string WithoutTrailingSeparators(std::string path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

// Builds lookups of files and directories from the listing, then resolves the paths one by one. On
// false, *items keeps what was resolved before the missing path.
bool ResolveArchivePaths(const std::vector<ListedEntry>& entries,
                         const std::vector<std::string>& paths, std::vector<ArchiveItem>* items,
                         std::string* missing) {
  std::map<std::string, double> files;
  std::map<std::string, double> directories;
  for (const ListedEntry& entry : entries) {
    // emplace keeps the first of several entries with the same path, so its size is the one used.
    files.emplace(entry.path, entry.size);
    // Every directory above the entry; a leading '\' opens no directory.
    for (std::string::size_type i = entry.path.find('\\', 1); i != std::string::npos;
         i = entry.path.find('\\', i + 1))
      directories[entry.path.substr(0, i)] += entry.size;
  }
  std::set<std::string> seen;
  for (const std::string& given : paths) {
    // Both spellings of a directory, with and without a separator at the end, become one key here,
    // so the repeat check below sees them as equal.
    const std::string path = WithoutTrailingSeparators(HostPath(given));
    const auto file = files.find(path);
    const auto directory = directories.find(path);
    if (file == files.end() && directory == directories.end()) {
      *missing = given;
      return false;
    }
    // Comes after the lookup, so that a repeated path is dropped silently while a missing one is
    // still an error.
    if (!seen.insert(path).second) continue;
    const std::string::size_type slash = path.rfind('\\');
    ArchiveItem item;
    item.parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    item.name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path that is both an entry and a directory above others is taken as the file.
    item.directory = file == files.end();
    item.size = item.directory ? directory->second : file->second;
    items->push_back(item);
  }
  return true;
}

// Parents in the order x, y, x give two groups: the first and third items, then the second.
std::vector<std::vector<ArchiveItem>> GroupByParent(const std::vector<ArchiveItem>& items) {
  std::vector<std::vector<ArchiveItem>> groups;
  std::map<std::string, std::size_t> groupOf;
  for (const ArchiveItem& item : items) {
    // emplace stores the next free index for a new parent and leaves a known parent's index alone;
    // a group is appended just in the first case, which keeps index and vector in step.
    const auto found = groupOf.emplace(item.parent, groups.size());
    if (found.second) groups.emplace_back();
    groups[found.first->second].push_back(item);
  }
  return groups;
}
