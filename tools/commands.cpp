// list, extract, add and delete: each resolves what the user named and calls
// the entry points with the arguments a file manager would pass.
#include "tools/commands.h"

#include <cstdio>
#include <filesystem>

#include "hostlib/directory_work.h"
#include "hostlib/path_forms.h"
#include "tools/archive_contents.h"
#include "tools/listing_printer.h"
#include "tools/safe_change.h"
#include "tools/selections.h"
#include "tools/system.h"

namespace {

int Outcome(BOOL result, const ConsoleHost& host) {
  if (host.interrupted()) return ExitInterrupted;
  return result && !host.failed() ? ExitSuccess : ExitFailure;
}

// The plug-in turns a missing archive into a new empty file even when it only
// reads; a mistyped name must not leave such a file behind.
bool ArchiveExists(ConsoleHost& host, const std::string& archive) {
  std::error_code ec;
  if (std::filesystem::exists(LocalPath(archive), ec)) return true;
  host.Say(archive + ": no such archive");
  return false;
}

// The PATHs inside the archive as selected items, from a listing of it.
int ResolveInArchive(const PluginApi& plugin, ConsoleHost& host, const std::string& archive,
                     const std::vector<std::string>& paths, std::vector<ArchiveItem>* items) {
  ArchiveListing listing(host);
  if (!plugin.ListArchive(&host, archive.c_str(), &listing)) return ExitFailure;
  std::string missing;
  if (!ResolveArchivePaths(listing.entries, paths, items, &missing)) {
    host.Say(missing + ": not in the archive");
    return ExitFailure;
  }
  return ExitSuccess;
}

}  // namespace

int RunList(const PluginApi& plugin, const CommandLine& line) {
  ConsoleHost host(line.host);
  if (!ArchiveExists(host, line.archive)) return ExitFailure;
  const std::string archive = HostPath(FullPath(line.archive));
  ListingPrinter printer(host, line.json ? ListingForm::Json : ListingForm::Lines, stdout);
  const BOOL result = plugin.ListArchive(&host, archive.c_str(), &printer);
  if (!printer.Finish()) {
    host.Say("cannot write the listing");
    return ExitFailure;
  }
  return Outcome(result, host);
}

int RunExtract(const PluginApi& plugin, const CommandLine& line) {
  CatchInterrupts();
  ConsoleHost host(line.host);
  if (!ArchiveExists(host, line.archive)) return ExitFailure;
  const std::string targetGiven = line.hasDirectory ? line.directory : ".";
  if (!MakeDirectoryTree(targetGiven)) {
    host.Say("cannot create the directory " + targetGiven);
    return ExitFailure;
  }
  const std::string archive = HostPath(FullPath(line.archive));
  const std::string target = HostPath(FullPath(targetGiven));
  if (line.paths.empty()) {
    const std::string masks = line.hasMasks ? line.masks : "*";
    return Outcome(
        plugin.UnpackWholeArchive(&host, archive.c_str(), masks.c_str(), target.c_str()), host);
  }
  std::vector<ArchiveItem> items;
  const int resolved = ResolveInArchive(plugin, host, archive, line.paths, &items);
  if (resolved != ExitSuccess) return resolved;
  // One file goes straight into the target, as a file manager copies one file.
  if (items.size() == 1 && !items.front().directory) {
    const ArchiveItem& item = items.front();
    const std::string entryPath = item.parent.empty() ? item.name : item.parent + "\\" + item.name;
    return Outcome(
        plugin.UnpackOneFile(&host, archive.c_str(), entryPath.c_str(), target.c_str()), host);
  }
  BOOL result = TRUE;
  for (const std::vector<ArchiveItem>& group : GroupByParent(items)) {
    if (TakeInterrupt()) {
      host.MarkInterrupted();
      break;
    }
    ArchiveSelection selection(group);
    result = plugin.UnpackArchive(&host, archive.c_str(), target.c_str(),
                                  group.front().parent.c_str(), ArchiveSelection::Next,
                                  selection.context());
    if (!result) break;
  }
  return Outcome(result, host);
}

int RunAdd(const PluginApi& plugin, const CommandLine& line) {
  CatchInterrupts();
  ConsoleHost host(line.host);
  SafeChange change(host, FullPath(line.archive), line.safe);
  const std::string archive = HostPath(FullPath(line.archive));
  std::vector<SourceGroup> groups;
  std::string error;
  switch (CollectSources(line.paths, archive, host, &groups, &error)) {
    case CollectSourcesResult::Collected:
      break;
    case CollectSourcesResult::Failed:
      host.Say(error);
      return ExitFailure;
    case CollectSourcesResult::Interrupted:
      TakeInterrupt();
      host.Say("stopped before anything was added");
      return ExitInterrupted;
  }
  std::string into = line.hasInto ? WithoutTrailingSeparators(HostPath(line.into)) : std::string();
  while (!into.empty() && into.front() == '\\') into.erase(0, 1);
  const int begun = change.Begin();
  if (begun != ExitSuccess) return begun;
  BOOL result = TRUE;
  for (const SourceGroup& group : groups) {
    if (TakeInterrupt()) {
      host.MarkInterrupted();
      break;
    }
    SourceGroupSelection selection(group);
    result = plugin.PackToArchive(&host, change.target().c_str(), into.c_str(), 0,
                                  group.directory.c_str(), SourceGroupSelection::Next,
                                  selection.context());
    if (!result) break;
  }
  return change.Finish(Outcome(result, host));
}

int RunDelete(const PluginApi& plugin, const CommandLine& line) {
  CatchInterrupts();
  ConsoleHost host(line.host);
  SafeChange change(host, FullPath(line.archive), line.safe);
  const std::string archive = HostPath(FullPath(line.archive));
  if (!ArchiveExists(host, line.archive)) return ExitFailure;
  std::vector<ArchiveItem> items;
  const int resolved = ResolveInArchive(plugin, host, archive, line.paths, &items);
  if (resolved != ExitSuccess) return resolved;
  const int begun = change.Begin();
  if (begun != ExitSuccess) return begun;
  BOOL result = TRUE;
  for (const std::vector<ArchiveItem>& group : GroupByParent(items)) {
    if (TakeInterrupt()) {
      host.MarkInterrupted();
      break;
    }
    ArchiveSelection selection(group);
    result = plugin.DeleteFromArchive(&host, change.target().c_str(), group.front().parent.c_str(),
                                      ArchiveSelection::Next, selection.context());
    if (!result) break;
  }
  return change.Finish(Outcome(result, host));
}
