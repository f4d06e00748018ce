// pak mount and pak umount: an archive as a read-only folder, read without
// the plug-in, and the end of such a mount.
#include "tools/commands/commands.h"
#include "tools/mount/mount_command.h"

namespace pakcli {

Step RunMount(const CommandLine& line) { return MountArchive(line.archive, line.paths.front(), line.foreground); }

Step RunUmount(const CommandLine& line) { return UnmountFolder(line.archive); }

}  // namespace pakcli
