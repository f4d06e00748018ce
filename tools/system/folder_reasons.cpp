// WhyNoFolderAt: the reason in words why a folder cannot be made or used.
#include <filesystem>
#include <system_error>

#include "hostlib/path_forms.h"
#include "tools/system/failure_reasons.h"
#include "tools/system/system.h"

namespace pakcli {

namespace fs = std::filesystem;

// Explains why a folder cannot be used or made by climbing from the wanted path to the nearest
// thing that exists. A file there blocks the way; a folder there is asked whether it takes new
// files.
std::string WhyNoFolderAt(const std::string& path) {
  if (path.empty()) return "an empty name names no folder";
  std::error_code ec;
  const fs::path wanted = fs::absolute(LocalPath(path), ec).lexically_normal();
  for (fs::path at = wanted; !at.empty(); at = at.parent_path()) {
    const fs::file_status status = fs::status(at, ec);
    if (fs::exists(status)) {
      if (!fs::is_directory(status)) {
        std::string shown;
        if (at == wanted || !AnsiPath(at, &shown)) return "it is a file, not a folder";
        return "the file " + shown + " is in the way";
      }
      std::string folder;
      return AnsiPath(at, &folder) ? WhyFolderTakesNoFile(folder) : std::string();
    }
    // A root is its own parent, so without this a missing drive would loop forever.
    if (at == at.parent_path()) break;
  }
  return "no such folder";
}

}  // namespace pakcli
