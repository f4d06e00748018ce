// ServeMount in a pak built without libfuse 3.
#include "tools/mount/serve_mount.h"

#include "tools/base/step.h"

namespace pakcli {

bool MountBuiltIn() { return false; }

Step ServeMount(WatchedArchive&, const MountRequest&) { return Step::Failed(); }

}  // namespace pakcli
