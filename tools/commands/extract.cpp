// pak extract: the calls a file manager makes, then, after the plug-in stops
// at an entry that it cannot write, the calls that ask again for the entries
// behind it, so that every entry either arrives or is named with its reason.
#include <cstdio>
#include <filesystem>

#include "hostlib/directory_calls.h"
#include "hostlib/directory_work.h"
#include "hostlib/path_forms.h"
#include "tools/commands/command_support.h"
#include "tools/commands/commands.h"
#include "tools/commands/cut_off_report.h"
#include "tools/commands/leftovers.h"
#include "tools/commands/extract_record.h"
#include "tools/commands/extraction_folders.h"
#include "tools/commands/outcome_record.h"
#include "tools/host/extraction_notes.h"
#include "tools/host/selections.h"
#include "tools/plan/entry_filter.h"
#include "tools/plan/extraction_plan.h"
#include "tools/plan/name_warnings.h"
#include "tools/reader/archive_file.h"
#include "tools/system/failure_reasons.h"
#include "tools/system/system.h"

namespace pakcli {

namespace fs = std::filesystem;

namespace {

// The directories that making `path` creates, deepest first; empty when it
// exists. They are removed again, if still empty, when the command fails.
std::vector<fs::path> MissingDirectories(const std::string& path) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = fs::absolute(LocalPath(path), ec).lexically_normal(); !p.empty();
       p = p.parent_path()) {
    if (fs::exists(p, ec) || p == p.parent_path()) break;
    missing.push_back(p);
  }
  return missing;
}

// Removes each of `directories`, deepest first, that is empty: one that
// cannot be removed for another reason is named.
void RemoveIfEmpty(ConsoleHost& host, const std::vector<fs::path>& directories) {
  for (const fs::path& directory : directories) {
    std::error_code ec;
    if (!fs::is_empty(directory, ec) || ec) continue;
    DirectoryCallsInUse().removeDirectory(directory, ec);
    if (!ec) continue;
    std::string shown;
    if (!AnsiPath(directory, &shown)) shown = directory.string();
    TellFolderFailure(host, shown, "cannot remove the folder that pak made for the extraction", ec.message());
  }
}

// True when the error of a folder that could not be made says that a file
// is in its way.
bool FileInTheWay(const std::error_code& ec) {
  return ec == std::errc::not_a_directory || ec == std::errc::file_exists;
}

// An entry as pak names it: its name as the listing shows it, '/' between components.
std::string EntryShown(const PlannedEntry& planned) {
  return ShownPath(WrittenForm(planned.key, 0, planned.key.size()));
}

// The entries of `plan` behind the one at which a call stopped, `written`
// entries after its start; that one too when the host asks for it again.
std::vector<PlannedEntry> Behind(const std::vector<PlannedEntry>& plan, unsigned written,
                                 const ExtractionFolders& folders) {
  const std::size_t next = static_cast<std::size_t>(written) + (folders.failedEntryAgain() ? 0 : 1);
  return next >= plan.size() ? std::vector<PlannedEntry>()
                             : std::vector<PlannedEntry>(plan.begin() + static_cast<std::ptrdiff_t>(next), plan.end());
}

// Asks again for `pending`, entries behind one that the plug-in could not
// write, into `target` (host form): each run of entries in one folder is one
// call that selects them by name in that folder. A name stored twice is named
// without a call: selecting it would take the first entry of that name again.
// False when a call failed or a stop came.
bool ExtractPending(const PluginApi& plugin, ConsoleHost& host, const ExtractRecord& record,
                    const OutcomeRecord& outcomes, const ExtractionFolders& folders, const std::string& archive,
                    const std::string& target, CallScope scope, std::vector<PlannedEntry> pending) {
  while (!pending.empty()) {
    if (host.StopRequested()) return false;
    const PlannedEntry first = pending.front();
    if (first.duplicate) {
      host.NotDelivered(EntryShown(first), "the archive holds this name twice");
      pending.erase(pending.begin());
      continue;
    }
    // Grouped and selected by key, as the listing shows the names.
    const std::string& name = first.key;
    const std::size_t slash = name.rfind('/');
    const std::size_t folderEnd = slash == std::string::npos || slash < first.baseLength ? first.baseLength : slash + 1;
    std::vector<PlannedEntry> group;
    std::vector<ArchiveItem> items;
    for (const PlannedEntry& planned : pending) {
      const std::string& other = planned.key;
      if (planned.duplicate || planned.baseLength != first.baseLength || other.compare(0, folderEnd, name, 0, folderEnd) != 0 ||
          other.find('/', folderEnd) != std::string::npos)
        break;
      group.push_back(planned);
      items.push_back(ArchiveItem{std::string(), WrittenForm(other, folderEnd, other.size()), false,
                                  static_cast<double>(planned.entry->size)});
    }
    const std::string parent = folderEnd == 0 ? std::string() : WrittenForm(name, 0, folderEnd - 1);
    for (ArchiveItem& item : items) item.parent = parent;
    // The folder below the target where the first call put these entries.
    // Written with its closing '/', so that a ".." before it counts as a
    // component and becomes "__$UPDIR", as the first call wrote it: the
    // folder stays below the target.
    std::string below = folderEnd > first.baseLength ? WrittenForm(name, first.baseLength, folderEnd) : std::string();
    if (!below.empty()) below.pop_back();
    // Where Windows names rule, the folder is the one Windows wrote.
    const std::string into =
        below.empty() ? target : target + "\\" + (NamesFollowWindows ? AsWindowsWrites(below) : below);
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(group.size()));
    const std::string refusal = NamesFollowWindows ? WindowsRefusal(below) : std::string();
    const std::vector<fs::path> madeHere = MissingDirectories(into);
    std::error_code why;
    if (!refusal.empty() || !MakeDirectoryTree(into, &why)) {
      RemoveIfEmpty(host, madeHere);
      const std::string reason = !refusal.empty()  ? refusal
                                 : FileInTheWay(why) ? "a file is in the way of its folder in " + scope.target
                                                     : "cannot make its folder in " + scope.target + " (" +
                                                           why.message() + ")";
      for (const PlannedEntry& planned : group) host.NotDelivered(EntryShown(planned), reason);
      continue;
    }
    scope.entryBase = parent.empty() ? std::string() : ShownPath(parent) + "/";
    host.BeginCall("call PAKUnpackArchive (current path " + Quoted(ShownPath(parent)) + ", " +
                       std::to_string(items.size()) + " selected)",
                   scope);
    ArchiveSelection selection(items);
    const BOOL result = plugin.UnpackArchive(&host, archive.c_str(), into.c_str(),
                                             CurrentPathOf(parent).c_str(), ArchiveSelection::Next,
                                             selection.Context());
    host.EndCall();
    if (!result) {
      // The failure is said; what it kept out is named.
      RemoveIfEmpty(host, madeHere);
      if (!outcomes.stopped()) {
        group.insert(group.end(), pending.begin(), pending.end());
        for (const PlannedEntry& planned : group)
          host.NotDelivered(EntryShown(planned), "the extraction stopped at the failure above");
      }
      return false;
    }
    if (folders.writerFailed()) {
      std::vector<PlannedEntry> rest = Behind(group, record.entriesWritten(), folders);
      rest.insert(rest.end(), pending.begin(), pending.end());
      pending.swap(rest);
    } else {
      // Names that no selection reaches (a '\' stored in a folder's name).
      for (std::size_t i = record.entriesWritten(); i < group.size(); ++i)
        host.NotDelivered(EntryShown(group[i]), "its name cannot be selected in its folder");
    }
  }
  return true;
}

// The plug-in extracts through a temporary folder that it makes in the
// target (\WoxXXXX.tmp\) and writes each entry's path behind it.
constexpr std::size_t TemporaryFolder = sizeof "\\Wox0000.tmp\\" - 1;

// True when the plug-in can write a name of `nameLength` characters behind
// its temporary folder in the target of full length `targetLength`.
bool FitsBehindTemporaryFolder(std::size_t targetLength, std::size_t nameLength) {
  return targetLength + TemporaryFolder + nameLength <= PluginPathMost;
}

// The target must leave room for the folder and a name of one character.
Step TargetFitsPlugin(const std::string& target) {
  const std::size_t length = FullPath(target).size();
  if (length > PluginPathMost) return Step::Failed(target + ": " + PathTooLong());
  if (!FitsBehindTemporaryFolder(length, 1))
    return Step::Failed(target + ": with the temporary folder that the plug-in makes inside it, " +
                        PathTooLong());
  return Step::Done();
}

// Names each entry of `plan` whose path behind the temporary folder in
// `target` (host form) the plug-in cannot take, and takes it out of the plan.
// True when it took any: the rest is then asked for by selection. An entry
// asked for again from a folder below lands on a path of the same length.
bool LeaveOutTooLong(ConsoleHost& host, const std::string& target, std::vector<PlannedEntry>* plan) {
  const std::size_t targetLength = target.size();
  std::vector<PlannedEntry> kept;
  for (const PlannedEntry& planned : *plan) {
    if (FitsBehindTemporaryFolder(targetLength, WrittenForm(planned.key, planned.baseLength, planned.key.size()).size()))
      kept.push_back(planned);
    else
      host.NotDelivered(EntryShown(planned), PathTooLong());
  }
  if (kept.size() == plan->size()) return false;
  plan->swap(kept);
  return true;
}

}  // namespace

Step RunExtract(const PluginApi& plugin, const CommandLine& line) {
  CatchInterrupts();
  OutcomeRecord outcomes;
  ConsoleHost host(line.host);
  host.Record(&outcomes);
  ExtractRecord record;
  host.Observe(&record);
  ExtractionFolders folders(host);
  host.KeepFolders(&folders);
  if (Step faced = FaceArchive(host, line.archive, ArchiveUse::Read, false); !faced.done()) return faced;
  RemoveLeftoverExtractions(host, line.hasDirectory ? line.directory : std::string("."));
  const std::string archive = HostPath(FullPath(line.archive));
  std::vector<ArchiveItem> items;
  if (!line.paths.empty()) {
    if (Step resolved = ResolveInArchive(plugin, host, archive, line.archive, line.paths, &items); !resolved.done())
      return resolved;
  }
  if (host.StopRequested()) return Step::Stopped();
  // Without a plan (an archive that pak cannot read, whose faults the
  // plug-in reports) the calls are made all the same.
  ArchiveFile reader;
  const bool planned = reader.Open(line.archive).done() && reader.Readable().done();
  const std::string masks = line.hasMasks ? line.masks : "*";
  if (line.paths.empty() && line.hasMasks && planned && PlanByMasks(reader, masks).empty())
    return NoEntryMatches(line.archive, masks);
  // Masks with PATHs choose below the PATHs; each entry still lands under
  // the name of the PATH it lies below.
  if (!line.paths.empty() && line.hasMasks) {
    std::vector<ListedEntry> entries;
    if (Step listed = ListInArchive(plugin, host, archive, line.archive, &entries); !listed.done()) return listed;
    items = ItemsBelowMatching(entries, items, masks);
    if (items.empty()) return NoEntryMatches(line.archive, masks);
  }

  const std::string targetGiven = line.hasDirectory ? line.directory : ".";
  if (Step fits = TargetFitsPlugin(targetGiven); !fits.done()) return fits;
  const std::vector<fs::path> made = MissingDirectories(targetGiven);
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    std::string path;
    if (AnsiPath(*it, &path)) RemoveOnEnd(path, true);
  }
  if (std::error_code failed; !MakeDirectoryTree(targetGiven, &failed)) {
    RemoveIfEmpty(host, made);
    std::string why = WhyNoFolderAt(targetGiven);
    if (why.empty() && failed) why = failed.message();
    return Step::Failed(targetGiven + ": cannot create the directory" + (why.empty() ? "" : " (" + why + ")"));
  }
  const std::string target = HostPath(FullPath(targetGiven));
  if (!made.empty()) folders.TargetMadeForThisCommand(target);
  CallScope scope{line.archive, targetGiven, "", nullptr};
  BOOL result = TRUE;
  if (line.paths.empty()) {
    std::vector<PlannedEntry> plan = planned ? PlanByMasks(reader, masks) : std::vector<PlannedEntry>();
    if (LeaveOutTooLong(host, target, &plan)) {
      result = ExtractPending(plugin, host, record, outcomes, folders, archive, target, scope, plan);
    } else {
      host.BeginCall("call PAKUnpackWholeArchive (masks " + Quoted(masks) + ")", scope);
      result = plugin.UnpackWholeArchive(&host, archive.c_str(), masks.c_str(), target.c_str());
      host.EndCall();
      if (result && planned && folders.writerFailed())
        result = ExtractPending(plugin, host, record, outcomes, folders, archive, target, scope,
                                Behind(plan, record.entriesWritten(), folders));
    }
  } else {
    // Each PATH lands under its own name: one call per directory that holds
    // some of them, with that directory as the current path. Two of them may
    // land on one path then; the first keeps it.
    const std::vector<std::vector<ArchiveItem>> groups = GroupByParent(items);
    if (groups.size() > 1) record.KeepTrackOfDelivered();
    for (const std::vector<ArchiveItem>& group : groups) {
      if (host.StopRequested()) break;
      const std::string parent = group.front().parent;
      std::vector<PlannedEntry> plan = planned ? PlanBySelection(reader, parent, group) : std::vector<PlannedEntry>();
      if (LeaveOutTooLong(host, target, &plan)) {
        result = ExtractPending(plugin, host, record, outcomes, folders, archive, target, scope, plan);
        if (!result) break;
        continue;
      }
      scope.entryBase = parent.empty() ? std::string() : ShownPath(parent) + "/";
      host.BeginCall("call PAKUnpackArchive (current path " + Quoted(ShownPath(parent)) + ", " +
                         std::to_string(group.size()) + " selected)",
                     scope);
      ArchiveSelection selection(group);
      result = plugin.UnpackArchive(&host, archive.c_str(), target.c_str(),
                                    CurrentPathOf(parent).c_str(), ArchiveSelection::Next,
                                    selection.Context());
      host.EndCall();
      if (result && planned && folders.writerFailed())
        result = ExtractPending(plugin, host, record, outcomes, folders, archive, target, scope,
                                Behind(plan, record.entriesWritten(), folders));
      if (!result) break;
    }
  }
  if (record.notDelivered() != 0)
    host.Say(std::to_string(record.notDelivered()) + (record.notDelivered() == 1 ? " entry" : " entries") +
             " not extracted");
  const Step status = AfterCalls(result, outcomes);
  // A stop throws away what its call had written.
  if (status.stopped())
    host.Say(record.delivered() == 0 ? std::string("nothing was extracted")
                                   : std::to_string(record.delivered()) +
                                         (record.delivered() == 1 ? " entry was" : " entries were") +
                                         " extracted before the stop; the rest were not");
  if (!status.done()) RemoveIfEmpty(host, made);
  for (const fs::path& directory : made) {
    std::string path;
    if (AnsiPath(directory, &path)) KeepOnEnd(path);
  }
  return status;
}

}  // namespace pakcli
