// SplitSourcePath, CleanShown and CleanArchiveFolder.
#include "tools/plan/source_names.h"

#include <filesystem>

#include "hostlib/path_forms.h"
#include "tools/system/system.h"

namespace pakcli {

namespace fs = std::filesystem;

namespace {

std::string Ansi(const fs::path& path) {
  std::string text;
  if (!AnsiPath(path, &text)) text = AnsiForMessage(path);
  return text;
}

// True when the last component of `given` is ".": the PATH stands for what is
// inside that directory.
bool NamesContents(const std::string& given) {
  if (given == ".") return true;
  const std::size_t n = given.size();
  return n >= 2 && given[n - 1] == '.' && (given[n - 2] == '/' || given[n - 2] == '\\');
}

}  // namespace

std::string CleanShown(const std::string& path) {
  std::string shown = Ansi(LocalPath(path).lexically_normal());
  while (shown.size() > 1 && (shown.back() == '/' || shown.back() == PathSeparator)) shown.pop_back();
  return shown.empty() ? std::string(".") : shown;
}

SourceSplit SplitSourcePath(const std::string& given) {
  SourceSplit split;
  split.shown = CleanShown(given);
  const fs::path normal = LocalPath(given).lexically_normal();
  fs::path below;  // what is stored
  fs::path from;   // the folder it is taken from
  if (normal.has_root_directory() || normal.has_root_name()) {
    from = normal.root_path();
    below = normal.relative_path();
    if (!below.empty()) split.dropped = Ansi(from);
  } else {
    for (const fs::path& component : normal) {
      if (below.empty() && component == "..") {
        from /= component;
        split.dropped += std::string("..") + PathSeparator;
      } else if (component != ".") {
        below /= component;
      }
    }
  }
  std::string name = Ansi(below);
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  split.name = NamesContents(given) ? std::string() : HostPath(name);
  // A folder's contents: the folder itself is where they are taken from.
  if (split.name.empty()) from = normal;
  split.directory = HostPath(FullPath(from.empty() ? std::string(".") : Ansi(from)));
  return split;
}

bool CleanArchiveFolder(const std::string& given, std::string* folder) {
  std::string clean;
  std::size_t start = 0;
  while (start <= given.size()) {
    std::size_t end = given.find_first_of("/\\", start);
    if (end == std::string::npos) end = given.size();
    const std::string component = given.substr(start, end - start);
    if (component == "..") return false;
    if (!component.empty() && component != ".") clean += (clean.empty() ? "" : "\\") + component;
    start = end + 1;
  }
  *folder = clean;  // may be `given` itself
  return true;
}

}  // namespace pakcli
