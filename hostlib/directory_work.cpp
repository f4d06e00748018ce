// Directory work on the local file system for hosts of the plug-in.
#include "hostlib/directory_work.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "hostlib/path_forms.h"

namespace fs = std::filesystem;

bool MakeDirectoryTree(const std::string& path) {
  std::error_code ec;
  const fs::path local = LocalPath(path);
  // An extraction asks for the folder of every entry, which is there but
  // for the first: one look at it then.
  if (fs::is_directory(local, ec)) return true;
  fs::create_directories(local, ec);
  return fs::is_directory(local, ec);
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  fs::path local = LocalPath(path);
  // A trailing separator would make remove_all see an empty last component.
  if (!local.has_filename()) local = local.parent_path();
  fs::remove_all(local, ec);
}

namespace {

struct Move {
  const std::function<ExistingFile(const std::string&)>& decide;
  MoveReport* report;
};

// The relative name of an item for the report: its parent's and its own.
std::string Relative(const std::string& parent, const fs::path& name) {
  std::string own;
  if (!AnsiPath(name, &own)) own = name.string();
  return parent.empty() ? own : parent + "\\" + own;
}

void MoveInto(const fs::path& source, const fs::path& target, const std::string& relative,
              Move& move) {
  std::error_code ec;
  std::vector<fs::directory_entry> items;
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
    items.push_back(*it);
  if (ec) {
    move.report->failed.push_back(relative);
    return;
  }
  std::sort(items.begin(), items.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename() < b.path().filename();
  });
  for (const fs::directory_entry& item : items) {
    const fs::path destination = target / item.path().filename();
    const std::string name = Relative(relative, item.path().filename());
    const bool taken = fs::exists(fs::symlink_status(destination, ec));
    const bool isDirectory = item.is_directory(ec);
    if (taken && isDirectory != fs::is_directory(destination, ec)) {
      // One kind in the place of the other: nothing is replaced.
      move.report->kept.push_back(name);
      if (!isDirectory) {
        move.report->blocked.push_back(BlockedItem{name, true, name});
      } else {
        for (fs::recursive_directory_iterator it(item.path(), ec), end; !ec && it != end;
             it.increment(ec))
          if (!it->is_directory(ec))
            move.report->blocked.push_back(
                BlockedItem{Relative(name, it->path().lexically_relative(item.path())), false, name});
      }
    } else if (isDirectory) {
      if (!taken) {
        fs::rename(item.path(), destination, ec);
        if (!ec) continue;
        fs::create_directories(destination, ec);
      }
      MoveInto(item.path(), destination, name, move);
      fs::remove(item.path(), ec);  // only succeeds when it is empty now
    } else if (taken && move.decide(name) == ExistingFile::Keep) {
      move.report->kept.push_back(name);
    } else {
      // rename replaces the file in one step, so the old one is never lost
      // before the new one is in its place.
      fs::rename(item.path(), destination, ec);
      if (ec) {
        move.report->failed.push_back(name);
      } else if (taken) {
        move.report->replaced.push_back(name);
      }
    }
  }
}

}  // namespace

bool MoveTreeInto(const std::string& source, const std::string& target,
                  const std::function<ExistingFile(const std::string&)>& decide,
                  MoveReport* report) {
  std::error_code ec;
  const fs::path from = LocalPath(source);
  const fs::path to = LocalPath(target);
  if (!fs::is_directory(from, ec)) {
    report->failed.push_back(std::string());
    return false;
  }
  fs::create_directories(to, ec);
  Move move{decide, report};
  MoveInto(from, to, std::string(), move);
  return report->failed.empty();
}

bool MoveTreeMerging(const std::string& source, const std::string& target) {
  MoveReport report;
  const bool moved = MoveTreeInto(
      source, target, [](const std::string&) { return ExistingFile::Keep; }, &report);
  return moved && report.kept.empty();
}

double FreeSpaceAt(const std::string& path) {
  std::error_code ec;
  const fs::space_info info = fs::space(LocalPath(path), ec);
  if (ec) return -1;
  return static_cast<double>(info.available);
}
