// pak add: the walk of the PATHs, an update's plan, then the packing calls a
// file manager makes, group by group, and the summary of what went in.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "archive/pak_format.h"
#include "hostlib/directory_work.h"
#include "hostlib/path_forms.h"
#include "tools/commands/add_checks.h"
#include "tools/commands/add_record.h"
#include "tools/commands/add_sources.h"
#include "tools/commands/command_support.h"
#include "tools/commands/commands.h"
#include "tools/commands/cut_off_report.h"
#include "tools/commands/outcome_record.h"
#include "tools/commands/safe_change.h"
#include "tools/host/archive_listing.h"
#include "tools/host/selections.h"
#include "tools/plan/change_plan.h"
#include "tools/plan/name_order.h"
#include "tools/plan/update_plan.h"
#include "tools/reader/archive_file.h"
#include "tools/system/failure_reasons.h"
#include "tools/system/system.h"

namespace pakcli {

namespace fs = std::filesystem;

namespace {

// True when `archive` is a PAK archive without entries: the header alone.
bool HoldsNoEntries(const std::string& archive) {
  ArchiveFile file;
  return file.Open(archive).done() && file.size() == pak::PakHeaderSize &&
         file.headerVerdict() == pak::LayoutVerdict::Sound && file.header().dirLength == 0;
}

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The summary of an add: what went in, and what was left out and why; for
// --update `unchanged` counts the files whose entries were left as they were.
void SayAddSummary(ConsoleHost& host, const AddRecord& record, bool update, unsigned unchanged) {
  const AddCounts& counts = record.counts();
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
      {counts.notInCodePage, "name not in the code page", "names not in the code page",
       "the code page cannot hold the name"},
      {counts.backslash, "name holding '\\'", "names holding '\\'", "the name holds a '\\'"},
      {counts.pathTooLong, "path too long", "paths too long", "path too long for the plug-in"},
      {counts.notAdded, "not added", "not added", "not added"},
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
    for (const std::string& name : kind.names) {
      const std::string text = std::string("skipped: ") + kind.reason;
      if (&kind.names == &counts.notInCodePage)
        host.SayShown(name + ": " + text);  // named as the file system has it
      else
        host.SayAbout(name, text);
    }
}


// True when a PATH of add stands for what is inside a folder: its last
// component is ".".
bool NamesFolderContents(const std::string& given) {
  const std::string path = WithoutTrailingSeparators(given);
  const std::size_t n = path.size();
  return path == "." || (n >= 2 && path[n - 1] == '.' && (path[n - 2] == '/' || path[n - 2] == '\\'));
}

// The archive before an update: the plug-in's listing and the records read
// beside it.
Step ReadArchiveState(const PluginApi& plugin, ConsoleHost& host, const std::string& archive,
                      const std::string& shownArchive, ArchiveState* state) {
  if (Step listed = ListInArchive(plugin, host, archive, shownArchive, &state->listed); !listed.done())
    return listed;
  if (Step read = state->file.Open(archive); !read.done()) {
    host.SayArchiveDoesNotOpen(shownArchive, WhyArchiveNotRead(archive, state->file.readError()));
    return Step::Failed();
  }
  if (Step readable = state->file.Readable(); !readable.done())
    return Step::Failed(shownArchive + ": " + readable.say());
  return Step::Done();
}

bool HasFiles(const SourceGroup& group) {
  for (const SourceItem& item : group.items)
    if (!item.directory) return true;
  return false;
}

// Names every file of `group` that its call (the last one, when `called`)
// did not copy and did not leave out with a note of its own, with `why`.
void NameNotAdded(ConsoleHost& host, const AddRecord& record, const SourceGroup& group, bool called,
                  const std::string& why) {
  for (const SourceItem& item : group.items)
    if (!item.directory && !(called && record.AddedInCall(item.name)) && !record.NotedAsLeftOut(item.shown))
      host.SkippedSource(item.shown, "not added: " + why, SkipKind::NotAdded);
}

// Adds the files of `group`. Nothing is opened ahead of packing: a file that
// does not open or read at its turn stops the call, which then keeps the
// files before it (TRUE) or, when it replaces entries, leaves the archive as
// it was (FALSE). That file is named as left out and the call is made again
// with the files still to add, after a check of them all, so that one more
// call at most follows for the files that are unreadable already.
BOOL PackGroup(const PluginApi& plugin, ConsoleHost& host, AddRecord& record, const OutcomeRecord& outcomes,
               const std::string& target, const std::string& shownArchive, const std::string& into,
               SourceGroup* group, InPlaceRecord* changeRecord) {
  bool checked = false;
  for (;;) {
    SourceGroupSelection selection(*group);
    host.BeginCall("call PAKPackToArchive (source directory " + Quoted(group->directory) + ", " +
                       std::to_string(group->items.size()) + " items)",
                   CallScope{shownArchive, "", into.empty() ? "" : ShownPath(into) + "/", &selection});
    BOOL result;
    if (changeRecord != nullptr && changeRecord->ReadArchive() &&
        !changeRecord->Before(ChangeKind::Add, PlanAdd(changeRecord->records(), *group, into))) {
      host.EndCall();
      NameNotAdded(host, record, *group, false, "the archive was not changed, as said above");
      return FALSE;
    }
    {
      const ChangeUnderWay underWay;
      result = plugin.PackToArchive(&host, target.c_str(), into.c_str(), 0, group->directory.c_str(),
                                    SourceGroupSelection::Next, selection.Context());
    }
    if (changeRecord != nullptr) changeRecord->After();
    host.EndCall();
    FailedSource failed;
    if (!record.TakeFailedSource(&failed)) {
      if (!result) record.ForgetCopiesOfCall();
      if (!outcomes.callFailure().empty() && !outcomes.stoppedByUser())
        NameNotAdded(host, record, *group, true, outcomes.callFailure());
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
      record.ForgetCopiesOfCall();
      items.erase(at);
    }
    // What the call left out as a duplicate stays out: without the file it
    // duplicated, the next call would add it after all.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const SourceItem& item) { return record.NotedAsDuplicate(item.shown); }),
                items.end());
    if (!checked) LeaveOutUnreadable(host, group);
    checked = true;
    if (!HasFiles(*group) || host.StopRequested()) return TRUE;
  }
}

}  // namespace

Step RunAdd(const PluginApi& plugin, const CommandLine& line) {
  CatchInterrupts();
  OutcomeRecord outcomes;
  ConsoleHost host(line.host);
  host.Record(&outcomes);
  if (Step faced = FaceCutOffChange(host, FullPath(line.archive), line.archive, ArchiveUse::Change, line.force);
      !faced.done())
    return faced;
  AddRecord record;
  host.Observe(&record);
  SafeChange change(host, line.archive, line.safe ? ChangeWay::SafeCopy : ChangeWay::InPlace);
  InPlaceRecord inPlace(host, FullPath(line.archive), line.archive);
  InPlaceRecord* changeRecord = line.safe ? nullptr : &inPlace;
  const std::string archive = HostPath(FullPath(line.archive));
  std::error_code ec;
  const bool existed = fs::exists(LocalPath(archive), ec);
  SourceRequest request{line.paths, line.hasDirectory, line.directory, archive};
  std::vector<SourceGroup> groups;
  if (Step collected = CollectSources(request, host, &groups); !collected.done()) {
    if (collected.stopped()) TakeInterrupt();
    return collected;
  }
  for (SourceGroup& group : groups) LeaveOutLongPaths(host, &group);
  // The plug-in stores files in the order it is given them.
  SortByStoredName(&groups);
  const std::string into = line.into;  // cleaned by the parser

  UpdatePlan plan;
  if (line.update && existed) {
    ArchiveState state;
    if (Step read = ReadArchiveState(plugin, host, archive, line.archive, &state); !read.done()) return read;
    bool contents = false;
    for (const std::string& given : line.paths) contents = contents || NamesFolderContents(given);
    const std::string stored = into.empty() ? std::string() : StoredName(into) + "/";
    if (Step planned = PlanUpdate(state, stored, AddedFolders(groups, contents), line.deleteMissing,
                                  &groups, &plan);
        !planned.done())
      return Step::Failed(line.archive + ": " + planned.say());
    for (const std::string& shown : plan.duplicates) host.SkippedDuplicate(shown);
    for (const UnreadSource& source : plan.unread) LeaveOutUncompared(host, source);
  }
  SayWindowsNames(host, into, groups);
  const bool anythingToAdd =
      std::any_of(groups.begin(), groups.end(), [](const SourceGroup& g) { return HasFiles(g); });
  if (line.update && !anythingToAdd && plan.deletions.empty()) {
    SayAddSummary(host, record, true, plan.unchanged);
    return Step::Done();
  }

  if (Step begun = change.Begin(); !begun.done()) return begun;
  BOOL result = TRUE;
  for (SourceGroup& group : groups) {
    if (host.StopRequested()) break;
    // An update hands over only what differs; a group left without files
    // needs no call.
    if (line.update && !HasFiles(group)) continue;
    result = PackGroup(plugin, host, record, outcomes, change.target(), line.archive, into, &group, changeRecord);
    if (!result) {
      // What the failure kept from the groups behind it is named too.
      const std::string why = outcomes.callFailure().empty() ? std::string("an earlier call failed")
                                                             : outcomes.callFailure();
      if (!outcomes.stoppedByUser())
        for (SourceGroup* later = &group + 1; later != groups.data() + groups.size(); ++later)
          NameNotAdded(host, record, *later, false, why);
      break;
    }
  }
  // The entries whose files are gone go in the same command, once
  // everything else is in.
  // A file left out by name is no missing file: its entry stays, and the
  // others' go.
  if (result && !outcomes.failed() && !plan.deletions.empty() && !host.StopRequested())
    result = DeleteItems(plugin, host, change.target(), line.archive, plan.deletions, changeRecord);
  // Said before the summary.
  // Files left out by name fail the command, but the copy of --safe holds
  // the others, as the change in place would.
  const bool whole = result && !outcomes.failed() && !outcomes.stopped();
  const Step status = host.SayPending(change.Finish(AfterCalls(result && !record.leftOutByName(), outcomes), whole));
  if (change.discarded()) record.ForgetChanges();
  // The plug-in made the archive to add to; when nothing went in, no new
  // empty archive stays behind.
  if (!existed && HoldsNoEntries(archive)) fs::remove(LocalPath(archive), ec);
  SayAddSummary(host, record, line.update, plan.unchanged);
  return status;
}

}  // namespace pakcli
