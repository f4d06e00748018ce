// list, add and delete: each resolves what the user named and calls
// the entry points with the arguments a file manager would pass.
#include "tools/commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "archive/pak_format.h"
#include "hostlib/directory_work.h"
#include "hostlib/path_forms.h"
#include "tools/archive_contents.h"
#include "tools/command_support.h"
#include "tools/entry_filter.h"
#include "tools/listing_printer.h"
#include "tools/name_order.h"
#include "tools/safe_change.h"
#include "tools/selections.h"
#include "tools/source_checks.h"
#include "tools/system.h"
#include "tools/update_plan.h"

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// True when `archive` is a PAK archive without entries: the header alone.
bool HoldsNoEntries(const std::string& archive) {
  std::error_code ec;
  const fs::path local = LocalPath(archive);
  if (fs::file_size(local, ec) != pak::PakHeaderSize || ec) return false;
  std::ifstream in(local, std::ios::binary);
  BYTE header[pak::PakHeaderSize];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  const pak::PakHeader h = pak::ReadPakHeader(header);
  return h.magic == pak::PakMagic && h.dirLength == 0;
}

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The summary of an add: what went in, and what was left out and why; for
// --update `unchanged` counts the files whose entries were left as they were.
void SayAddSummary(ConsoleHost& host, bool update, unsigned unchanged) {
  const AddCounts& counts = host.addCounts();
  const struct {
    const std::vector<std::string>& names;
    const char* one;
    const char* many;
    const char* reason;  // for the names under --verbose
  } kinds[] = {
      {counts.tooLong, "name too long", "names too long", "name too long"},
      {counts.duplicates, "duplicate", "duplicates", "duplicate name"},
      {counts.notRegular, "not a regular file", "not regular files", "not a regular file"},
      {counts.unreadable, "unreadable", "unreadable", "cannot be read"},
  };
  std::size_t skipped = 0;
  std::string reasons;
  for (const auto& kind : kinds) {
    skipped += kind.names.size();
    if (!kind.names.empty())
      reasons += (reasons.empty() ? "" : ", ") + Count(kind.names.size(), kind.one, kind.many);
  }
  if (host.options().quiet && skipped == 0) return;
  std::string line;
  if (update) {
    line = std::to_string(unchanged) + " unchanged, " + std::to_string(counts.replaced) +
           " replaced, " + std::to_string(counts.added > counts.replaced ? counts.added - counts.replaced : 0) + " added, " +
           std::to_string(counts.deleted) + " deleted";
  } else {
    line = Count(counts.added, "file", "files") + " added";
    if (counts.replaced != 0) line += " (" + std::to_string(counts.replaced) + " replacing an entry)";
  }
  line += ", " + std::to_string(skipped) + " skipped";
  if (skipped != 0) line += " (" + reasons + ")";
  host.Say(line);
  if (!host.options().verbose) return;
  for (const auto& kind : kinds)
    for (const std::string& name : kind.names) host.SayAbout(name, std::string("skipped: ") + kind.reason);
}

}  // namespace

int RunList(const PluginApi& plugin, const CommandLine& line) {
  ConsoleHost host(line.host);
  if (!ArchiveExists(host, line.archive)) return ExitFailure;
  const std::string archive = HostPath(FullPath(line.archive));
  // PATHs are found as extract finds them, from a first listing.
  std::vector<ArchiveItem> items;
  if (!line.paths.empty()) {
    const int resolved = ResolveInArchive(plugin, host, archive, line.archive, line.paths, &items);
    if (resolved != ExitSuccess) return resolved;
  }
  const EntryFilter filter =
      line.hasMasks ? EntryFilter::ForMasks(line.masks) : EntryFilter::ForItems(items);
  ListingPrinter printer(host, line.json ? ListingForm::Json : ListingForm::Lines, stdout);
  if (line.hasMasks || !line.paths.empty()) printer.SetFilter(&filter);
  host.BeginCall("call PAKListArchive", CallScope{line.archive, "", "", nullptr});
  const BOOL result = plugin.ListArchive(&host, archive.c_str(), &printer);
  host.EndCall();
  if (!printer.Finish()) {
    host.Say("cannot write the listing");
    return ExitFailure;
  }
  return Outcome(result, host);
}

namespace {

// True when a PATH of add stands for what is inside a folder: its last
// component is ".".
bool NamesFolderContents(const std::string& given) {
  const std::string path = WithoutTrailingSeparators(given);
  const std::size_t n = path.size();
  return path == "." || (n >= 2 && path[n - 1] == '.' && (path[n - 2] == '/' || path[n - 2] == '\\'));
}

// The archive before an update: the plug-in's listing and the records read
// beside it. False after saying why.
bool ReadArchiveState(const PluginApi& plugin, ConsoleHost& host, const std::string& archive,
                      const std::string& shownArchive, ArchiveState* state) {
  if (ListInArchive(plugin, host, archive, shownArchive, &state->listed) != ExitSuccess) return false;
  std::string error;
  if (!FileReader(archive, &state->read, &state->directory.fileSize) ||
      !ReadArchiveDirectory(state->read, state->directory.fileSize, &state->directory, &error)) {
    host.SayAbout(shownArchive, error.empty() ? std::string("cannot be read") : error);
    return false;
  }
  return true;
}

// Deletes `items` in as few calls as their names allow (one, unless a name
// holds "__$UPDIR" inside).
BOOL DeleteItems(const PluginApi& plugin, ConsoleHost& host, const std::string& target,
                 const std::string& shownArchive, const std::vector<ArchiveItem>& items) {
  BOOL result = TRUE;
  for (const std::vector<ArchiveItem>& group : GroupUnderCommonDirectory(items)) {
    if (host.StopRequested()) break;
    const std::string parent = group.front().parent;
    host.BeginCall("call PAKDeleteFromArchive (current path " + Quoted(ShownPath(parent)) + ", " +
                       std::to_string(group.size()) + " selected)",
                   CallScope{shownArchive, "", parent.empty() ? "" : ShownPath(parent) + "/", nullptr});
    ArchiveSelection selection(group);
    {
      const ChangeUnderWay underWay;
      result = plugin.DeleteFromArchive(&host, target.c_str(), CurrentPathOf(parent).c_str(),
                                        ArchiveSelection::Next, selection.Context());
    }
    host.EndCall();
    if (!result) break;
  }
  return result;
}

bool HasFiles(const SourceGroup& group) {
  for (const SourceItem& item : group.items)
    if (!item.directory) return true;
  return false;
}

// Adds the files of `group`. Nothing is opened ahead of packing: a file that
// does not open or read at its turn stops the call, which then keeps the
// files before it (TRUE) or, when it replaces entries, leaves the archive as
// it was (FALSE). That file is named as left out and the call is made again
// with the files still to add, after a check of them all, so that one more
// call at most follows for the files that are unreadable already.
BOOL PackGroup(const PluginApi& plugin, ConsoleHost& host, const std::string& target,
               const std::string& shownArchive, const std::string& into, SourceGroup* group) {
  bool checked = false;
  for (;;) {
    SourceGroupSelection selection(*group);
    host.BeginCall("call PAKPackToArchive (source directory " + Quoted(group->directory) + ", " +
                       std::to_string(group->items.size()) + " items)",
                   CallScope{shownArchive, "", into.empty() ? "" : ShownPath(into) + "/", &selection});
    BOOL result;
    {
      const ChangeUnderWay underWay;
      result = plugin.PackToArchive(&host, target.c_str(), into.c_str(), 0, group->directory.c_str(),
                                    SourceGroupSelection::Next, selection.Context());
    }
    host.EndCall();
    FailedSource failed;
    if (!host.TakeFailedSource(&failed)) {
      if (!result) host.ForgetCopiesOfCall();
      return result;
    }
    LeaveOutFailed(host, *group, failed);
    std::vector<SourceItem>& items = group->items;
    const auto at = std::find_if(items.begin(), items.end(),
                                 [&](const SourceItem& item) { return item.name == failed.item.name; });
    if (at == items.end()) return result;
    if (result) {
      items.erase(items.begin(), at + 1);  // those before it are in
    } else {
      host.ForgetCopiesOfCall();
      items.erase(at);
    }
    // What the call left out as a duplicate stays out: without the file it
    // duplicated, the next call would add it after all.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const SourceItem& item) { return host.NotedAsDuplicate(item.shown); }),
                items.end());
    if (!checked) LeaveOutUnreadable(host, group);
    checked = true;
    if (!HasFiles(*group) || host.StopRequested()) return TRUE;
  }
}

}  // namespace

int RunAdd(const PluginApi& plugin, const CommandLine& line) {
  CatchInterrupts();
  ConsoleHost host(line.host);
  SafeChange change(host, FullPath(line.archive), line.safe);
  const std::string archive = HostPath(FullPath(line.archive));
  std::error_code ec;
  const bool existed = fs::exists(LocalPath(archive), ec);
  SourceRequest request{line.paths, line.hasDirectory, line.directory, archive};
  std::vector<SourceGroup> groups;
  std::string error;
  switch (CollectSources(request, host, &groups, &error)) {
    case CollectSourcesResult::Collected:
      break;
    case CollectSourcesResult::Failed:
      host.SayShown(error);
      return ExitFailure;
    case CollectSourcesResult::Interrupted:
      TakeInterrupt();
      host.Say("stopped before anything was added");
      return ExitInterrupted;
  }
  // The plug-in stores files in the order it is given them.
  SortByStoredName(&groups);
  const std::string into = line.into;  // cleaned by the parser

  UpdatePlan plan;
  if (line.update && existed) {
    ArchiveState state;
    if (!ReadArchiveState(plugin, host, archive, line.archive, &state)) return ExitFailure;
    bool contents = false;
    for (const std::string& given : line.paths) contents = contents || NamesFolderContents(given);
    const std::string stored = into.empty() ? std::string() : StoredName(into) + "/";
    if (!PlanUpdate(state, stored, AddedFolders(groups, contents), line.deleteMissing, &groups,
                    &plan, &error)) {
      host.SayAbout(line.archive, error);
      return ExitFailure;
    }
  }
  SayWindowsNames(host, into, groups);
  const bool anythingToAdd =
      std::any_of(groups.begin(), groups.end(), [](const SourceGroup& g) { return HasFiles(g); });
  if (line.update && !anythingToAdd && plan.deletions.empty()) {
    SayAddSummary(host, true, plan.unchanged);
    return ExitSuccess;
  }

  const int begun = change.Begin();
  if (begun != ExitSuccess) return begun;
  BOOL result = TRUE;
  for (SourceGroup& group : groups) {
    if (host.StopRequested()) break;
    // An update hands over only what differs; a group left without files
    // needs no call.
    if (line.update && !HasFiles(group)) continue;
    result = PackGroup(plugin, host, change.target(), line.archive, into, &group);
    if (!result) break;
  }
  // The entries whose files are gone go in the same command, once
  // everything else is in.
  if (result && !host.failed() && !plan.deletions.empty() && !host.StopRequested())
    result = DeleteItems(plugin, host, change.target(), line.archive, plan.deletions);
  const int status = change.Finish(Outcome(result, host));
  // The plug-in made the archive to add to; when nothing went in, no new
  // empty archive stays behind.
  if (!existed && HoldsNoEntries(archive)) fs::remove(LocalPath(archive), ec);
  SayAddSummary(host, line.update, plan.unchanged);
  return status;
}

int RunDelete(const PluginApi& plugin, const CommandLine& line) {
  CatchInterrupts();
  ConsoleHost host(line.host);
  SafeChange change(host, FullPath(line.archive), line.safe);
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
