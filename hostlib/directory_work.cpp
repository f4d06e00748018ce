// Directory work on the local file system for hosts of the plug-in.
#include "hostlib/directory_work.h"

#include <filesystem>
#include <system_error>

#include "hostlib/path_forms.h"

namespace fs = std::filesystem;

bool MakeDirectoryTree(const std::string& path) {
  std::error_code ec;
  const fs::path local = LocalPath(path);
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

bool MoveInto(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  bool everything = true;
  for (const auto& item : fs::directory_iterator(source, ec)) {
    const fs::path destination = target / item.path().filename();
    if (item.is_directory(ec)) {
      if (!fs::exists(destination, ec)) {
        fs::rename(item.path(), destination, ec);
        if (!ec) continue;
      }
      fs::create_directories(destination, ec);
      everything = MoveInto(item.path(), destination) && everything;
      fs::remove(item.path(), ec);  // only succeeds when it is empty now
    } else if (fs::exists(destination, ec)) {
      everything = false;
    } else {
      fs::rename(item.path(), destination, ec);
      if (ec) everything = false;
    }
  }
  return everything && !ec;
}

}  // namespace

bool MoveTreeMerging(const std::string& source, const std::string& target) {
  std::error_code ec;
  const fs::path from = LocalPath(source);
  const fs::path to = LocalPath(target);
  if (!fs::is_directory(from, ec)) return false;
  fs::create_directories(to, ec);
  return MoveInto(from, to);
}

double FreeSpaceAt(const std::string& path) {
  std::error_code ec;
  const fs::space_info info = fs::space(LocalPath(path), ec);
  if (ec) return -1;
  return static_cast<double>(info.available);
}
