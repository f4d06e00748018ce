// pak list: one listing call, printed as it comes, through a filter for
// PATHs or masks.
#include <cstdio>

#include "hostlib/path_forms.h"
#include "tools/commands/command_support.h"
#include "tools/commands/commands.h"
#include "tools/commands/cut_off_report.h"
#include "tools/commands/leftovers.h"
#include "tools/commands/listing_printer.h"
#include "tools/commands/outcome_record.h"
#include "tools/plan/entry_filter.h"
#include "tools/system/system.h"

namespace pakcli {

Step RunList(const PluginApi& plugin, const CommandLine& line) {
  OutcomeRecord outcomes;
  ConsoleHost host(line.host);
  host.Record(&outcomes);
  if (Step faced = FaceArchive(host, line.archive, ArchiveUse::Read, false); !faced.done()) return faced;
  const std::string archive = HostPath(FullPath(line.archive));
  // PATHs are found as extract finds them, from a first listing.
  std::vector<ArchiveItem> items;
  if (!line.paths.empty()) {
    if (Step resolved = ResolveInArchive(plugin, host, archive, line.archive, line.paths, &items); !resolved.done())
      return resolved;
  }
  // Masks with PATHs choose below the PATHs.
  const EntryFilter filter = !line.hasMasks        ? EntryFilter::ForItems(items)
                             : line.paths.empty() ? EntryFilter::ForMasks(line.masks)
                                                  : EntryFilter::ForItemsAndMasks(items, line.masks);
  ListingPrinter printer(host, line.json ? ListingForm::Json : ListingForm::Lines, stdout);
  if (line.hasMasks || !line.paths.empty()) printer.SetFilter(&filter);
  host.BeginCall("call PAKListArchive", CallScope{line.archive, "", "", nullptr});
  const BOOL result = plugin.ListArchive(&host, archive.c_str(), &printer);
  host.EndCall();
  if (!printer.Finish()) {
    return Step::Failed("cannot write the listing");
  }
  if (result && line.hasMasks && printer.printedNone()) return NoEntryMatches(line.archive, line.masks);
  return AfterCalls(result, outcomes);
}

}  // namespace pakcli
