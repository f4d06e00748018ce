// pak delete: the PATHs or the entries the masks choose, in as few calls as
// their names allow.
#include <algorithm>

#include "hostlib/path_forms.h"
#include "tools/commands/command_support.h"
#include "tools/commands/commands.h"
#include "tools/commands/cut_off_report.h"
#include "tools/commands/outcome_record.h"
#include "tools/commands/safe_change.h"
#include "tools/plan/entry_filter.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

// After the host halted the delete: names each selected item still in the
// archive, which the change stopped in front of.
void NameNotDeleted(const PluginApi& plugin, ConsoleHost& host, const std::string& archive,
                    const std::string& shown, const std::vector<ArchiveItem>& items) {
  std::vector<ListedEntry> entries;
  if (!ListInArchive(plugin, host, archive, shown, &entries).done()) return;
  for (const ArchiveItem& item : items) {
    const std::string path = item.parent.empty() ? item.name : item.parent + "\\" + item.name;
    const bool left = std::any_of(entries.begin(), entries.end(), [&](const ListedEntry& entry) {
      return item.directory ? entry.path.compare(0, path.size() + 1, path + "\\") == 0 : entry.path == path;
    });
    if (left) host.SayAbout(ShownPath(path), "not deleted: the change stopped, its record could not be kept current");
  }
}

}  // namespace

Step RunDelete(const PluginApi& plugin, const CommandLine& line) {
  CatchInterrupts();
  OutcomeRecord outcomes;
  ConsoleHost host(line.host);
  host.Record(&outcomes);
  if (Step faced = FaceArchive(host, line.archive, ArchiveUse::Change, line.force); !faced.done()) return faced;
  SafeChange change(host, line.archive, line.safe ? ChangeWay::SafeCopy : ChangeWay::InPlace);
  InPlaceRecord inPlace(host, FullPath(line.archive), line.archive);
  const std::string archive = HostPath(FullPath(line.archive));
  std::vector<ArchiveItem> items;
  if (line.hasMasks) {
    std::vector<ListedEntry> entries;
    if (Step listed = ListInArchive(plugin, host, archive, line.archive, &entries); !listed.done()) return listed;
    // Masks with PATHs choose below the PATHs.
    std::vector<ArchiveItem> below;
    if (!line.paths.empty()) {
      if (Step resolved = ResolveInArchive(plugin, host, archive, line.archive, line.paths, &below); !resolved.done())
        return resolved;
    }
    items = ItemsTaken(entries, line.paths.empty() ? EntryFilter::ForMasks(line.masks)
                                                   : EntryFilter::ForItemsAndMasks(below, line.masks));
    if (items.empty()) return NoEntryMatches(line.archive, line.masks);
  } else {
    if (Step resolved = ResolveInArchive(plugin, host, archive, line.archive, line.paths, &items); !resolved.done())
      return resolved;
  }
  if (Step begun = change.Begin(); !begun.done()) return begun;
  // One call for every PATH: their deepest common directory is the current
  // path, so that the archive is compacted in one pass.
  const BOOL result =
      DeleteItems(plugin, host, change.target(), line.archive, items, line.safe ? nullptr : &inPlace);
  if (outcomes.halted()) NameNotDeleted(plugin, host, archive, line.archive, items);
  return change.Finish(AfterCalls(result, outcomes));
}

}  // namespace pakcli
