// HostPath, LocalPath and AnsiPath.
#include "hostlib/path_forms.h"

#include <algorithm>

std::string HostPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::filesystem::path LocalPath(const std::string& path) {
  std::string local = path;
#ifndef _WIN32
  // Windows takes either separator itself.
  std::replace(local.begin(), local.end(), '\\', '/');
#endif
  return std::filesystem::path(local);
}

bool AnsiPath(const std::filesystem::path& local, std::string* path) {
  *path = local.string();
  return true;
}
