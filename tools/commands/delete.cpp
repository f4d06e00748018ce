// pak delete: the PATHs or the entries the masks choose, in as few calls as
// their names allow.
#include "hostlib/path_forms.h"
#include "tools/commands/command_support.h"
#include "tools/commands/commands.h"
#include "tools/commands/safe_change.h"
#include "tools/plan/entry_filter.h"
#include "tools/system/system.h"

namespace pakcli {

int RunDelete(const PluginApi& plugin, const CommandLine& line) {
  CatchInterrupts();
  ConsoleHost host(line.host);
  SafeChange change(host, line.archive, line.safe ? ChangeWay::SafeCopy : ChangeWay::InPlace);
  const std::string archive = HostPath(FullPath(line.archive));
  if (!ArchiveExists(host, line.archive)) return ExitFailure;
  std::vector<ArchiveItem> items;
  if (line.hasMasks) {
    std::vector<ListedEntry> entries;
    const int listed = ListInArchive(plugin, host, archive, line.archive, &entries);
    if (listed != ExitSuccess) return listed;
    items = ItemsTaken(entries, EntryFilter::ForMasks(line.masks));
    if (items.empty()) {
      host.SayAbout(line.archive, "no entry matches the masks " + Quoted(line.masks));
      return ExitFailure;
    }
  } else {
    const int resolved = ResolveInArchive(plugin, host, archive, line.archive, line.paths, &items);
    if (resolved != ExitSuccess) return resolved;
  }
  const int begun = change.Begin();
  if (begun != ExitSuccess) return begun;
  // One call for every PATH: their deepest common directory is the current
  // path, so that the archive is compacted in one pass.
  const BOOL result = DeleteItems(plugin, host, change.target(), line.archive, items);
  return change.Finish(Outcome(result, host));
}

}  // namespace pakcli
