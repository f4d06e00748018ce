// MoveInPlaceOfTarget.
#include "tools/system/fresh_target.h"

#include <filesystem>
#include <system_error>

#include "hostlib/path_forms.h"
#include "tools/system/system.h"

namespace pakcli {

namespace fs = std::filesystem;

namespace {

fs::path WithoutTrailingSeparator(fs::path path) {
  path = path.lexically_normal();
  return path.has_filename() ? path : path.parent_path();
}

// True when `folder` holds exactly one item, `only`.
bool HoldsOnly(const fs::path& folder, const fs::path& only) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec || it == end || it->path().filename() != only) return false;
  it.increment(ec);
  return !ec && it == end;
}

}  // namespace

bool MoveInPlaceOfTarget(const std::string& source, const std::string& target) {
  const fs::path from = WithoutTrailingSeparator(LocalPath(source));
  const fs::path to = WithoutTrailingSeparator(LocalPath(target));
  if (from.parent_path() != to || !to.has_filename() || !HoldsOnly(to, from.filename())) return false;
  // A free name beside the target, for the moment between the two renames.
  std::error_code ec;
  fs::path aside;
  for (int n = 0;; ++n) {
    if (n == 100) return false;
    aside = to.parent_path() / ".";
    aside += to.filename();
    aside += ".pak-" + std::to_string(n);
    if (!fs::exists(fs::symlink_status(aside, ec))) break;
  }
  std::string asideName;
  if (!AnsiPath(aside, &asideName)) return false;
  // A second Ctrl-C in between removes what was not delivered, as it removes
  // the temporary folder.
  RemoveOnEnd(asideName, false);
  fs::rename(to, aside, ec);
  if (ec) {
    KeepOnEnd(asideName);
    return false;
  }
  fs::rename(aside / from.filename(), to, ec);
  if (ec) {
    std::error_code back;
    fs::rename(aside, to, back);
    KeepOnEnd(asideName);
    return false;
  }
  fs::remove(aside, ec);  // empty now
  KeepOnEnd(asideName);
  return true;
}

}  // namespace pakcli
