// The mount itself: an archive served to the kernel through libfuse 3 as a
// read-only folder, until it is unmounted.
#pragma once

#include <string>

#include "tools/base/step.h"
#include "tools/mount/watched_archive.h"

namespace pakcli {

struct MountRequest {
  std::string archive;     // full path on disk (UTF-8), the mount's source name
  std::string mountPoint;  // full path on disk (UTF-8)
  std::string shownFolder; // the folder as given, in the ANSI code page, for messages
  bool foreground = false; // -f: serve in this process until Ctrl-C or an unmount
};

// False when this pak was built without libfuse 3.
bool MountBuiltIn();

// Mounts `archive`, already read once, at the mount point and serves it;
// without `foreground` pak returns once the mount is ready and a process of
// its own serves it.
Step ServeMount(WatchedArchive& archive, const MountRequest& request);

}  // namespace pakcli
