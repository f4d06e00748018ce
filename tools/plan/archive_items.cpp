// The paths of a listing and the resolution of PATHs inside an archive.
#include "tools/plan/archive_items.h"

#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "archive/name_chars.h"
#include "hostlib/path_forms.h"

namespace pakcli {

std::string ListedPath(const char* directory, const char* name) {
  std::string path;
  const std::size_t length = std::strlen(directory);
  std::size_t component = 0;  // where the component being copied starts in `path`
  for (std::size_t at = 0; at < length;) {
    const std::size_t bytes = pak::CharBytes(directory, at, length);
    if (bytes == 1 && directory[at] == '\\') {
      if (path.size() > component) {
        path += '\\';
        component = path.size();
      }
    } else {
      path.append(directory + at, bytes);
    }
    at += bytes;
  }
  if (!path.empty() && path.size() > component) path += '\\';
  return path + name;
}

std::string WithoutTrailingSeparators(std::string path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

namespace {

// `path` with its letters in lower case by the ANSI mapping, as the plug-in
// folds names when it adds files.
std::string FoldedName(std::string path) {
  if (!path.empty()) CharLowerBuffA(&path[0], static_cast<DWORD>(path.size()));
  return path;
}

std::string::size_type LastSeparator(const std::string& path) { return path.rfind('\\'); }

// How the listing shows a ".." component of a stored name.
const char UpdirComponent[] = "__$UPDIR";

}  // namespace

namespace {

// The listing indexed once for every PATH of a command: each file's path
// (its first record, as the plug-in takes it) and each directory's with the
// sum of the sizes below it. The keys point into the listed entries. The
// index of names regardless of case is made only when a PATH is not found
// as it is written.
class ListingIndex {
 public:
  explicit ListingIndex(const std::vector<ListedEntry>& entries) {
    files_.reserve(entries.size());
    for (const ListedEntry& entry : entries) {
      const std::string_view path(entry.path);
      files_.emplace(path, entry.size);
      // Every directory above the entry; a leading '\\' opens no directory.
      for (std::string::size_type i = path.find('\\', 1); i != std::string_view::npos;
           i = path.find('\\', i + 1))
        directories_[path.substr(0, i)] += entry.size;
    }
  }

  bool Exact(const std::string& path) const {
    return files_.count(path) != 0 || directories_.count(path) != 0;
  }

  // The names of files and directories equal to `path` regardless of case, in byte order.
  const std::set<std::string>* Folded(const std::string& path) {
    if (byFolded_.empty()) {
      for (const auto& file : files_) byFolded_[FoldedName(std::string(file.first))].emplace(file.first);
      for (const auto& directory : directories_)
        byFolded_[FoldedName(std::string(directory.first))].emplace(directory.first);
    }
    const auto found = byFolded_.find(FoldedName(path));
    return found == byFolded_.end() ? nullptr : &found->second;
  }

  // The item for a path that Exact found.
  ArchiveItem Item(const std::string& path) const {
    const auto file = files_.find(path);
    const std::string::size_type slash = LastSeparator(path);
    ArchiveItem item;
    item.parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    item.name = slash == std::string::npos ? path : path.substr(slash + 1);
    item.directory = file == files_.end();
    item.size = item.directory ? directories_.at(path) : file->second;
    return item;
  }

 private:
  std::unordered_map<std::string_view, double> files_;
  std::unordered_map<std::string_view, double> directories_;
  std::map<std::string, std::set<std::string>> byFolded_;
};

}  // namespace

Resolution ResolveArchivePaths(const std::vector<ListedEntry>& entries,
                               const std::vector<std::string>& paths,
                               std::vector<ArchiveItem>* items, ResolveProblem* problem) {
  ListingIndex index(entries);
  std::unordered_set<std::string> seen;
  for (const std::string& given : paths) {
    std::string path = WithoutTrailingSeparators(HostPath(given));
    if (!index.Exact(path)) {
      const std::set<std::string>* folded = index.Folded(path);
      if (folded == nullptr) {
        problem->path = given;
        return Resolution::Missing;
      }
      if (folded->size() > 1) {
        problem->path = given;
        problem->candidates.assign(folded->begin(), folded->end());
        return Resolution::Ambiguous;
      }
      path = *folded->begin();
    }
    if (!seen.insert(path).second) continue;
    items->push_back(index.Item(path));
  }
  return Resolution::Resolved;
}

std::vector<std::vector<ArchiveItem>> GroupByParent(const std::vector<ArchiveItem>& items) {
  std::vector<std::vector<ArchiveItem>> groups;
  std::map<std::string, std::size_t> groupOf;
  for (const ArchiveItem& item : items) {
    const auto found = groupOf.emplace(item.parent, groups.size());
    if (found.second) groups.emplace_back();
    groups[found.first->second].push_back(item);
  }
  return groups;
}

namespace {

// The components of a host-form path.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  if (path.empty()) return parts;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type slash = path.find('\\', start);
    parts.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

std::string Joined(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string path;
  for (std::size_t i = from; i < to; ++i) path += (i == from ? "" : "\\") + parts[i];
  return path;
}

}  // namespace

std::vector<std::vector<ArchiveItem>> GroupUnderCommonDirectory(const std::vector<ArchiveItem>& items) {
  if (items.empty()) return {};
  std::vector<std::string> common = Components(items.front().parent);
  for (const ArchiveItem& item : items) {
    const std::vector<std::string> parts = Components(item.parent);
    std::size_t shared = 0;
    while (shared < common.size() && shared < parts.size() && common[shared] == parts[shared]) ++shared;
    common.resize(shared);
  }
  const std::string commonPath = Joined(common, 0, common.size());
  std::vector<ArchiveItem> together;
  std::vector<ArchiveItem> apart;
  for (const ArchiveItem& item : items) {
    const std::vector<std::string> parts = Components(item.parent);
    // The plug-in reads "__$UPDIR" as ".." only at the start of a selected name.
    bool updirInside = parts.size() > common.size() && item.name == UpdirComponent;
    for (std::size_t i = common.size() + 1; i < parts.size(); ++i)
      updirInside = updirInside || parts[i] == UpdirComponent;
    ArchiveItem relative = item;
    relative.parent = commonPath;
    const std::string below = Joined(parts, common.size(), parts.size());
    relative.name = below.empty() ? item.name : below + "\\" + item.name;
    (updirInside ? apart : together).push_back(updirInside ? item : relative);
  }
  std::vector<std::vector<ArchiveItem>> groups;
  if (!together.empty()) groups.push_back(together);
  for (std::vector<ArchiveItem>& group : GroupByParent(apart)) groups.push_back(group);
  return groups;
}

std::string CurrentPathOf(const std::string& parent) {
  return parent.empty() ? std::string() : "\\" + parent;
}

}  // namespace pakcli
