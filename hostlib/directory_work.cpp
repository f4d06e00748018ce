// Directory work on the local file system for hosts of the plug-in, through
// the table of file system calls (DirectoryCallsInUse).
#include "hostlib/directory_work.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "hostlib/directory_calls.h"
#include "hostlib/path_forms.h"

namespace fs = std::filesystem;

namespace {

fs::path WithoutTrailingSeparator(fs::path path) {
  return path.has_filename() || !path.has_parent_path() ? path : path.parent_path();
}

// Makes `local` and its missing parents, from the top down.
bool MakeTree(const fs::path& local, std::error_code& ec) {
  const DirectoryCalls& calls = DirectoryCallsInUse();
  // An extraction asks for the folder of every entry, which is there but
  // for the first: one look at it then.
  if (fs::is_directory(calls.status(local, ec))) return true;
  if (ec) return false;
  std::vector<fs::path> missing{local};
  for (fs::path at = local.parent_path(); !at.empty() && at != missing.back(); at = at.parent_path()) {
    const fs::file_status status = calls.status(at, ec);
    if (ec) return false;
    if (fs::exists(status)) break;
    missing.push_back(at);
  }
  for (auto at = missing.rbegin(); at != missing.rend(); ++at)
    if (!calls.createDirectory(*at, ec) && ec) return false;
  if (fs::is_directory(calls.status(local, ec))) return true;
  // A file of the folder's name is there.
  if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
  return false;
}

// Removes `item` and what is below it; `first` keeps the first failure.
void RemoveItem(const fs::path& item, std::error_code& first) {
  const DirectoryCalls& calls = DirectoryCallsInUse();
  std::error_code ec;
  const fs::file_status status = calls.symlinkStatus(item, ec);
  if (!ec && !fs::exists(status)) return;
  if (!ec && fs::is_directory(status)) {
    std::vector<fs::path> below;
    for (fs::directory_iterator it(item, ec), end; !ec && it != end; it.increment(ec)) below.push_back(it->path());
    if (!ec) {
      for (const fs::path& inside : below) RemoveItem(inside, first);
      calls.removeDirectory(item, ec);
    }
  } else if (!ec) {
    calls.removeFile(item, ec);
  }
  if (ec && !first) first = ec;
}

}  // namespace

bool MakeDirectoryTree(const std::string& path, std::error_code* why) {
  std::error_code ec;
  const bool made = MakeTree(WithoutTrailingSeparator(LocalPath(path)), ec);
  if (why != nullptr) *why = made ? std::error_code() : ec;
  return made;
}

std::error_code RemoveTree(const std::string& path) {
  std::error_code first;
  // A trailing separator would name an empty last component.
  RemoveItem(WithoutTrailingSeparator(LocalPath(path)), first);
  return first;
}

namespace {

struct Move {
  const std::function<ExistingFile(const std::string&)>& decide;
  MoveReport* report;

  void Failed(const std::string& name, const std::error_code& ec) {
    report->failed.push_back(name);
    report->failedWhy.push_back(ec.message());
  }
};

// The relative name of an item for the report: its parent's and its own.
std::string Relative(const std::string& parent, const fs::path& name) {
  std::string own;
  if (!AnsiPath(name, &own)) own = name.string();
  return parent.empty() ? own : parent + "\\" + own;
}

// Every file below `folder`, named `name`, fails for `ec`.
void FailAllBelow(const fs::path& folder, const std::string& name, const std::error_code& ec, Move& move) {
  std::error_code walk;
  for (fs::recursive_directory_iterator it(folder, walk), end; !walk && it != end; it.increment(walk))
    if (!it->is_directory(walk)) move.Failed(Relative(name, it->path().lexically_relative(folder)), ec);
}

void MoveInto(const fs::path& source, const fs::path& target, const std::string& relative,
              Move& move) {
  const DirectoryCalls& calls = DirectoryCallsInUse();
  std::error_code ec;
  std::vector<fs::directory_entry> items;
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
    items.push_back(*it);
  if (ec) {
    move.Failed(relative, ec);
    return;
  }
  std::sort(items.begin(), items.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename() < b.path().filename();
  });
  for (const fs::directory_entry& item : items) {
    const fs::path destination = target / item.path().filename();
    const std::string name = Relative(relative, item.path().filename());
    const bool isDirectory = item.is_directory(ec);
    // What is in the target decides the move: a look that fails decides
    // nothing, so nothing is moved over what may be there.
    const fs::file_status look = calls.symlinkStatus(destination, ec);
    fs::file_status there = look;
    if (!ec && fs::is_symlink(look)) there = calls.status(destination, ec);
    if (ec) {
      if (isDirectory)
        FailAllBelow(item.path(), name, ec, move);
      else
        move.Failed(name, ec);
      continue;
    }
    const bool taken = fs::exists(look);
    if (taken && isDirectory != fs::is_directory(there)) {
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
        calls.rename(item.path(), destination, ec);
        if (!ec) continue;
        if (!MakeTree(destination, ec)) {
          FailAllBelow(item.path(), name, ec, move);
          continue;
        }
      }
      MoveInto(item.path(), destination, name, move);
      // Each only succeeds when it is empty now: a folder made here that
      // nothing reached stays out of the target.
      calls.removeDirectory(item.path(), ec);
      if (!taken) calls.removeDirectory(destination, ec);
    } else if (taken && move.decide(name) == ExistingFile::Keep) {
      move.report->kept.push_back(name);
    } else {
      // rename replaces the file in one step, so the old one is never lost
      // before the new one is in its place.
      calls.rename(item.path(), destination, ec);
      if (ec) {
        move.Failed(name, ec);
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
  const fs::path from = WithoutTrailingSeparator(LocalPath(source));
  const fs::path to = WithoutTrailingSeparator(LocalPath(target));
  Move move{decide, report};
  const fs::file_status status = DirectoryCallsInUse().status(from, ec);
  if (ec) {
    FailAllBelow(from, std::string(), ec, move);
    if (report->failed.empty()) move.Failed(std::string(), ec);
    return false;
  }
  if (!fs::is_directory(status)) {
    move.Failed(std::string(), std::make_error_code(std::errc::no_such_file_or_directory));
    return false;
  }
  if (!MakeTree(to, ec)) {
    FailAllBelow(from, std::string(), ec, move);
    return false;
  }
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
