// AfterCalls, ArchivePresent, PathFitsPlugin, ResolveInArchive and DeleteItems.
#include "tools/commands/command_support.h"

#include <filesystem>

#include "hostlib/path_forms.h"
#include "tools/host/archive_listing.h"
#include "tools/host/selections.h"
#include "tools/plan/change_plan.h"
#include "tools/system/failure_reasons.h"
#include "tools/system/system.h"

namespace pakcli {

// Holds the steps that commands share around plug-in calls: checks made beforehand, a listing that
// turns PATHs into selected items, the delete calls on such items, and the Step that sums up how
// the calls ended. DeleteItems returns only the result of its last call, so RunDelete passes that
// to AfterCalls. There the outcome record is asked first: a stop by the user wins over a failure,
// and a TRUE result still ends as failed when the record holds a failure.
Step AfterCalls(BOOL result, const OutcomeRecord& outcomes) {
  if (outcomes.stoppedByUser()) return Step::Stopped();
  return result && !outcomes.failed() ? Step::Done() : Step::Failed();
}

std::string WhyArchiveNotRead(const std::string& path, const std::string& callError) {
  // Asks about the file as it is now; an empty answer means that no reason shows any more, so the
  // earlier call's error is given.
  const std::string now = WhyFileDoesNotRead(path);
  return now.empty() ? callError : now;
}

Step ArchivePresent(const std::string& archive) {
  std::error_code ec;
  // With the error code the lookup does not throw; a path that cannot be examined counts as
  // missing.
  if (std::filesystem::exists(LocalPath(archive), ec)) return Step::Done();
  return Step::Failed(archive + ": no such archive");
}

Step PathFitsPlugin(const std::string& given) {
  // Measured on the full path, so a short relative name can still fail in a deep directory;
  // exactly PluginPathMost characters pass.
  if (FullPath(given).size() <= PluginPathMost) return Step::Done();
  return Step::Failed(given + ": " + PathTooLong());
}

std::string ShownPath(const std::string& hostPath) {
  std::string shown = hostPath;
  for (char& c : shown)
    if (c == '\\') c = '/';
  return shown;
}

Step ListInArchive(const PluginApi& plugin, ConsoleHost& host, const std::string& archive,
                  const std::string& shownArchive, std::vector<ListedEntry>* entries) {
  ArchiveListing listing(host);
  host.BeginCall("call PAKListArchive", CallScope{shownArchive, "", "", nullptr});
  const BOOL listed = plugin.ListArchive(&host, archive.c_str(), &listing);
  // Ended before the result is tested, so that a failed listing does not leave the call open.
  host.EndCall();
  if (!listed) return Step::Failed();
  *entries = std::move(listing.entries);
  return Step::Done();
}

Step ResolveInArchive(const PluginApi& plugin, ConsoleHost& host, const std::string& archive,
                     const std::string& shownArchive, const std::vector<std::string>& paths,
                     std::vector<ArchiveItem>* items) {
  std::vector<ListedEntry> entries;
  if (Step listed = ListInArchive(plugin, host, archive, shownArchive, &entries); !listed.done())
    return listed;
  ResolveProblem problem;
  switch (ResolveArchivePaths(entries, paths, items, &problem)) {
    case Resolution::Resolved:
      return Step::Done();
    case Resolution::Missing:
      return Step::Failed(problem.path + ": not in the archive");
    case Resolution::Ambiguous: {
      std::string names;
      for (const std::string& candidate : problem.candidates)
        names += (names.empty() ? "" : ", ") + ShownPath(candidate);
      return Step::Misused(problem.path + ": names several entries that differ only in letter case: " + names);
    }
  }
  return Step::Failed();
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

Step NoEntryMatches(const std::string& archive, const std::string& masks) {
  return Step::Failed(archive + ": no entry matches the masks " + Quoted(masks));
}

BOOL DeleteItems(const PluginApi& plugin, ConsoleHost& host, const std::string& target,
                 const std::string& shownArchive, const std::vector<ArchiveItem>& items,
                 InPlaceRecord* record) {
  BOOL result = TRUE;
  for (const std::vector<ArchiveItem>& group : GroupUnderCommonDirectory(items)) {
    // A stop between groups keeps the result of the call before, or TRUE when none was made, so
    // TRUE alone does not prove that every item went.
    if (host.StopRequested()) break;
    const std::string parent = group.front().parent;
    host.BeginCall("call PAKDeleteFromArchive (current path " + Quoted(ShownPath(parent)) + ", " +
                       std::to_string(group.size()) + " selected)",
                   CallScope{shownArchive, "", parent.empty() ? "" : ShownPath(parent) + "/", nullptr});
    ArchiveSelection selection(group);
    // The planned deletion is handed over before the plug-in touches the archive; when Before
    // refuses, neither this group nor a later one is deleted.
    if (record != nullptr && record->ReadArchive() &&
        !record->Before(ChangeKind::Delete, PlanDeletion(record->records(), group))) {
      host.EndCall();
      return FALSE;
    }
    {
      // The inner block ends this object's life as soon as the plug-in returns, before After runs.
      const ChangeUnderWay underWay;
      result = plugin.DeleteFromArchive(&host, target.c_str(), CurrentPathOf(parent).c_str(),
                                        ArchiveSelection::Next, selection.Context());
    }
    if (record != nullptr) record->After();
    host.EndCall();
    if (!result) break;
  }
  return result;
}

}  // namespace pakcli
