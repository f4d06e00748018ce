// MoveInPlaceOfTarget.
#include "tools/system/fresh_target.h"

#include <filesystem>
#include <system_error>

#include "hostlib/directory_calls.h"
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

InPlaceMove MoveInPlaceOfTarget(const std::string& source, const std::string& target) {
  const DirectoryCalls& calls = DirectoryCallsInUse();
  InPlaceMove move;
  move.from = source;
  const fs::path from = WithoutTrailingSeparator(LocalPath(source));
  const fs::path to = WithoutTrailingSeparator(LocalPath(target));
  if (from.parent_path() != to || !to.has_filename() || !HoldsOnly(to, from.filename())) return move;
  // A free name beside the target, for the moment between the two renames.
  std::error_code ec;
  fs::path aside;
  for (int n = 0;; ++n) {
    if (n == 100) return move;
    aside = to.parent_path() / ".";
    aside += to.filename();
    aside += ".pak-" + std::to_string(n);
    const fs::file_status there = calls.symlinkStatus(aside, ec);
    if (ec) return move;
    if (!fs::exists(there)) break;
  }
  std::string asideName, strandedSource;
  if (!AnsiPath(aside, &asideName) || !AnsiPath(aside / from.filename(), &strandedSource)) return move;
  // A second Ctrl-C in between removes what was not delivered, as it removes
  // the temporary folder.
  RemoveOnEnd(asideName, false);
  calls.rename(to, aside, ec);
  if (ec) {
    KeepOnEnd(asideName);
    return move;
  }
  calls.rename(aside / from.filename(), to, ec);
  if (ec) {
    std::error_code back;
    calls.rename(aside, to, back);
    if (!back) {
      KeepOnEnd(asideName);
      return move;
    }
    // The files stay below the folder beside the target: they are moved
    // from there, and the folder goes with what stays in it.
    move.from = HostPath(strandedSource);
    move.aside = HostPath(asideName);
    return move;
  }
  move.moved = true;
  calls.removeDirectory(aside, ec);  // empty now
  if (ec) {
    move.aside = HostPath(asideName);
    return move;
  }
  KeepOnEnd(asideName);
  return move;
}

}  // namespace pakcli
