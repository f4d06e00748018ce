// pak mount and pak umount: the checks before a mount and the end of one.
#pragma once

#include <string>

#include "tools/base/step.h"

namespace pakcli {

// Mounts the archive `archive` read-only at the empty folder `folder` (both
// as given, in the ANSI code page); with `foreground` serves it until
// Ctrl-C.
Step MountArchive(const std::string& archive, const std::string& folder, bool foreground);

// Ends the pak mount at `folder`.
Step UnmountFolder(const std::string& folder);

}  // namespace pakcli
