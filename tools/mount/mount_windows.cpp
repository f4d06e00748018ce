// pak mount and pak umount on Windows, where the file manager's plug-in is
// what shows an archive as a folder.
#include "tools/mount/mount_command.h"

#include "tools/base/step.h"

namespace pakcli {

namespace {

Step PluginInstead(const char* command) {
  return Step::Misused(std::string(command) +
                       " works on Linux; on Windows, browse archives as folders with the plug-in pak.dll "
                       "in the file manager");
}

}  // namespace

Step MountArchive(const std::string&, const std::string&, bool) { return PluginInstead("mount"); }

Step UnmountFolder(const std::string&) { return PluginInstead("umount"); }

}  // namespace pakcli
