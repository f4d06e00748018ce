// pak mount and pak umount on Linux: the archive, the folder and FUSE are
// checked before anything is mounted; an unmount goes through fusermount3.
#include "tools/mount/mount_command.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostlib/path_forms.h"
#include "tools/base/step.h"
#include "tools/mount/serve_mount.h"
#include "tools/system/system.h"

extern char** environ;

namespace pakcli {

namespace fs = std::filesystem;

namespace {

const char FuseHelper[] = "fusermount3";

// `what` in the ANSI code page, as pak says every name.
Step Fail(const std::string& what, const std::string& why) { return Step::Failed(what + ": " + why); }

// The full local path (UTF-8) of a path as given (ANSI code page).
std::string FullLocal(const std::string& given) {
  std::error_code ec;
  return fs::absolute(LocalPath(given), ec).lexically_normal().string();
}

// The program `name` on PATH.
bool OnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// What keeps FUSE from mounting here, or "".
std::string FuseMissing() {
  if (access("/dev/fuse", F_OK) != 0)
    return "/dev/fuse is missing: the kernel offers no FUSE here (load it with 'modprobe fuse'; "
           "in a container, pass the device /dev/fuse in)";
  if (!OnPath(FuseHelper))
    return "fusermount3 is missing: install the package fuse3 (apt-get install fuse3)";
  return std::string();
}

// A field of /proc/self/mountinfo with its octal escapes ("\040") undone.
std::string Unescaped(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// The file system type mounted at `mountPoint`, "" when nothing is.
std::string MountedType(const std::string& mountPoint) {
  std::ifstream table("/proc/self/mountinfo");
  std::string found;
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point, field;
    fields >> id >> parent >> device >> root >> point;
    while (fields >> field && field != "-") {
    }
    std::string type;
    fields >> type;
    if (Unescaped(point) == mountPoint) found = type;  // the last mount there is on top
  }
  return found;
}

}  // namespace

Step MountArchive(const std::string& archivePath, const std::string& folder, bool foreground) {
  if (!MountBuiltIn())
    return Fail("mount", "this pak was built without libfuse 3; install libfuse3-dev and fuse3 "
                         "(bash scripts/setup.sh does) and build pak again");
  MountRequest request;
  request.archive = FullLocal(archivePath);
  request.mountPoint = FullLocal(folder);
  request.foreground = foreground;
  request.shownFolder = folder;
  std::error_code ec;
  const fs::file_status archiveStatus = fs::status(request.archive, ec);
  if (!fs::exists(archiveStatus)) return Fail(archivePath, "no such archive");
  if (fs::is_directory(archiveStatus)) return Fail(archivePath, "a folder, not an archive");
  WatchedArchive archive;
  std::vector<LeftOutEntry> leftOut;
  std::string error;
  if (!archive.Open(request.archive, FullPath(archivePath), &leftOut, &error)) return Fail(archivePath, "not a PAK archive: " + error);

  const fs::file_status folderStatus = fs::status(request.mountPoint, ec);
  if (!fs::exists(folderStatus)) return Fail(folder, "no such folder to mount on");
  if (!fs::is_directory(folderStatus)) return Fail(folder, "not a folder");
  if (!fs::is_empty(request.mountPoint, ec) || ec) return Fail(folder, "not empty: a mount would hide what it holds");
  const std::string missing = FuseMissing();
  if (!missing.empty()) return Fail("mount", missing);

  for (const LeftOutEntry& entry : leftOut)
    PrintErr("pak: %s: not shown: %s\n", entry.shown.c_str(), entry.reason.c_str());
  return ServeMount(archive, request);
}

Step UnmountFolder(const std::string& folder) {
  // The mount table names the folder by its real path; the folder itself may
  // not answer (a mount whose process is gone), its parent does.
  const fs::path given = FullLocal(folder);
  std::error_code ec;
  const fs::path parent = fs::canonical(given.parent_path(), ec);
  const std::string mountPoint = ec ? given.string() : (parent / given.filename()).string();
  const std::string type = MountedType(mountPoint);
  if (type.empty()) return Fail(folder, "nothing is mounted there");
  if (type != "fuse.pak") return Fail(folder, "not a pak mount (" + type + ")");
  if (!OnPath(FuseHelper)) return Fail("umount", "fusermount3 is missing: install the package fuse3");
  const char* argv[] = {FuseHelper, "-u", "--", mountPoint.c_str(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, FuseHelper, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return Fail("umount", "cannot run fusermount3");
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return Fail(folder, "not unmounted (fusermount3 says why above)");
  return Step::Done();
}

}  // namespace pakcli
