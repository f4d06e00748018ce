// CollectSources: the walk that collects the files and folders to add.
#include "tools/commands/add_sources.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "hostlib/path_forms.h"
#include "tools/host/console_host.h"
#include "tools/plan/name_warnings.h"
#include "tools/plan/source_names.h"
#include "tools/system/system.h"

namespace pakcli {

namespace fs = std::filesystem;

namespace {

struct Walk {
  fs::path archive;
  bool archiveExists;
  std::uintmax_t archiveSize;
  ConsoleHost& host;
  std::vector<SourceItem>* items;
};

// `path` and `name` joined as the user writes paths.
std::string Join(const std::string& path, const std::string& name) {
  if (path.empty() || path == ".") return name;
  const char last = path.back();
  return last == '/' || last == PathSeparator ? path + name : path + PathSeparator + name;
}

bool IsTheArchive(const fs::path& path, const Walk& walk) {
  std::error_code ec;
  return walk.archiveExists && fs::equivalent(path, walk.archive, ec);
}

// Adds the file `own` of `directory`, of `size` (unless `sizeError`), under
// `name`, unless it is the archive itself.
Step AddFile(const fs::path& directory, const fs::path& own, std::uintmax_t size,
                             const std::error_code& sizeError, const std::string& name,
                             const std::string& shown, Walk& walk) {
  // Only a file of the archive's size can be the archive: the others need no
  // second look at the file system.
  if ((sizeError || size == walk.archiveSize) && IsTheArchive(directory / own, walk)) {
    walk.host.Say("skipping " + shown + ": it is the archive itself");
    return Step::Done();
  }
  if (sizeError) {
    walk.host.SayShown(TerminalText(shown) + ": " + sizeError.message());
    return Step::Failed();
  }
  walk.items->push_back(SourceItem{name, false, static_cast<double>(size), shown});
  return Step::Done();
}

struct Child {
  DirectoryItem item;
  std::string name;  // in the ANSI code page
};

// Adds the directory at `path` under `name` (none for the contents of a
// directory put at the archive's top) and everything below it, each
// directory's contents in the byte order of their names, so that archives
// come out the same from one run and one system to the next.
Step AddDirectory(const fs::path& path, const std::string& name, const std::string& shown,
                           Walk& walk) {
  if (!name.empty()) walk.items->push_back(SourceItem{name, true, 0, shown});
  std::error_code ec;
  std::vector<DirectoryItem> listed;
  if (!ReadDirectory(path, &listed, ec)) {
    walk.host.SayShown(TerminalText(shown) + ": " + ec.message());
    return Step::Failed();
  }
  std::vector<Child> children;
  children.reserve(listed.size());
  for (DirectoryItem& item : listed) {
    Child child{std::move(item), std::string()};
    if (!AnsiPath(child.item.name, &child.name)) {
      // The plug-in could not be handed the name: left out, and named as
      // the file system has it.
      walk.host.SkippedSource(Join(TerminalText(shown), TerminalName(child.item.name)),
                              "left out: " + CodePageCannotHold(), SkipKind::NotInCodePage);
      continue;
    }
    // Natively a '\' is a character of a name; the archive and every path
    // the plug-in opens take it for a separator.
    if (child.name.find('\\') != std::string::npos) {
      walk.host.SkippedSource(Join(shown, child.name),
                              "left out: the name holds a '\\', which an archive takes as a folder separator",
                              SkipKind::Backslash);
      continue;
    }
    // A name that Windows cannot hold (Wine lists Unix names such as a:b or
    // con.txt) opens another file, a device or nothing by that name.
    const std::string problem = NamesFollowWindows ? WindowsNameProblem(child.name) : std::string();
    if (!problem.empty()) {
      walk.host.SkippedSource(Join(shown, child.name),
                              "left out: Windows cannot open a file of this name (" + problem + ")",
                              SkipKind::Unreadable);
      continue;
    }
    children.push_back(std::move(child));
  }
  std::vector<const Child*> order;
  order.reserve(children.size());
  for (const Child& child : children) order.push_back(&child);
  std::sort(order.begin(), order.end(), [](const Child* a, const Child* b) { return a->name < b->name; });
  for (const Child* const next : order) {
    const Child& child = *next;
    if (InterruptPending()) return Step::Stopped("stopped before anything was added");
    const std::string childName = name.empty() ? child.name : name + "\\" + child.name;
    const std::string childShown = Join(shown, child.name);
    Step result = Step::Done();
    switch (child.item.kind) {
      case DirectoryItem::Kind::Directory:
        result = AddDirectory(path / child.item.name, childName, childShown, walk);
        break;
      case DirectoryItem::Kind::LinkToDirectory:
        walk.host.SkippedSource(childShown, "skipped: a link to a directory", SkipKind::NotRegular);
        break;
      case DirectoryItem::Kind::File:
        result = AddFile(path, child.item.name, child.item.size, child.item.sizeError, childName,
                         childShown, walk);
        break;
      case DirectoryItem::Kind::Other:
        walk.host.SkippedSource(childShown, "skipped: not a file or directory", SkipKind::NotRegular);
        break;
    }
    if (!result.done()) return result;
  }
  return Step::Done();
}

// Adds what `local` holds under `name`: a file, or a directory with
// everything below it; an empty name puts a directory's contents at the top.
Step AddPath(const fs::path& local, const std::string& name, const std::string& shown,
                      Walk& walk) {
  std::error_code ec;
  if (!fs::exists(local, ec)) {
    walk.host.SayShown(TerminalText(shown) + ": no such file or directory");
    return Step::Failed();
  }
  if (fs::is_directory(local, ec)) return AddDirectory(local, name, shown, walk);
  if (!name.empty() && fs::is_regular_file(local, ec)) {
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(local, sizeError);
    return AddFile(local.parent_path(), local.filename(), size, sizeError, name, shown, walk);
  }
  walk.host.SayShown(TerminalText(shown) + ": not a file or directory");
  return Step::Failed();
}

// The PATH below the base, in host form without "." components: empty for the
// base itself; false when it leaves the base.
bool PathBelowBase(const std::string& given, std::string* relative) {
  const fs::path normal = LocalPath(given).lexically_normal();
  if (normal.is_absolute() || normal.has_root_name() || normal.has_root_directory()) return false;
  std::string path;
  if (!AnsiPath(normal, &path)) path = AnsiForMessage(normal);
  path = HostPath(path);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  if (path == ".") path.clear();
  if (path == ".." || path.compare(0, 3, "..\\") == 0) return false;
  *relative = path;
  return true;
}

}  // namespace

Step CollectSources(const SourceRequest& request, ConsoleHost& host,
                             std::vector<SourceGroup>* groups) {
  std::error_code ec;
  const fs::path archive = LocalPath(request.archivePath);
  const bool archiveExists = fs::exists(archive, ec);
  const std::uintmax_t archiveSize = archiveExists ? fs::file_size(archive, ec) : 0;
  if (request.hasBase) {
    const std::string base = HostPath(FullPath(request.base));
    if (!fs::is_directory(LocalPath(base), ec)) {
      host.SayShown(TerminalText(request.base) +
                    (fs::exists(LocalPath(base), ec) ? ": it is a file, not a folder" : ": no such folder"));
      return Step::Failed();
    }
    groups->push_back(SourceGroup{base, {}});
    Walk walk{archive, archiveExists, archiveSize, host, &groups->back().items};
    for (const std::string& given : request.paths) {
      std::string relative;
      if (!PathBelowBase(given, &relative)) {
        host.SayShown(TerminalText(given + ": not inside " + request.base + " (with -C, PATHs are relative to it)"));
        return Step::Failed();
      }
      const fs::path local = relative.empty() ? LocalPath(base) : LocalPath(base + "\\" + relative);
      const Step result = AddPath(local, relative, CleanShown(Join(request.base, given)), walk);
      if (!result.done()) return result;
    }
    return Step::Done();
  }

  std::map<std::string, std::size_t> groupOf;
  std::string said;
  for (const std::string& given : request.paths) {
    // Stored as tar stores members: below the folder the PATH is relative to.
    const SourceSplit split = SplitSourcePath(given);
    if (!split.dropped.empty() && split.dropped != said) {
      host.Say("removing leading '" + split.dropped + "' from the names stored");
      said = split.dropped;
    }
    const auto found = groupOf.emplace(split.directory, groups->size());
    if (found.second) groups->push_back(SourceGroup{split.directory, {}});
    Walk walk{archive, archiveExists, archiveSize, host, &(*groups)[found.first->second].items};
    const std::string full = split.name.empty() ? split.directory : split.directory + "\\" + split.name;
    const Step result = AddPath(LocalPath(full), split.name, split.shown, walk);
    if (!result.done()) return result;
  }
  return Step::Done();
}

}  // namespace pakcli
