// Outcome, ArchiveExists, ResolveInArchive and DeleteItems.
#include "tools/commands/command_support.h"

#include <filesystem>

#include "hostlib/path_forms.h"
#include "tools/host/archive_listing.h"
#include "tools/host/selections.h"
#include "tools/system/system.h"

namespace pakcli {

int Outcome(BOOL result, const ConsoleHost& host) {
  if (host.interrupted()) return ExitInterrupted;
  return result && !host.failed() ? ExitSuccess : ExitFailure;
}

bool ArchiveExists(ConsoleHost& host, const std::string& archive) {
  std::error_code ec;
  if (std::filesystem::exists(LocalPath(archive), ec)) return true;
  host.SayAbout(archive, "no such archive");
  return false;
}

std::string ShownPath(const std::string& hostPath) {
  std::string shown = hostPath;
  for (char& c : shown)
    if (c == '\\') c = '/';
  return shown;
}

int ListInArchive(const PluginApi& plugin, ConsoleHost& host, const std::string& archive,
                  const std::string& shownArchive, std::vector<ListedEntry>* entries) {
  ArchiveListing listing(host);
  host.BeginCall("call PAKListArchive", CallScope{shownArchive, "", "", nullptr});
  const BOOL listed = plugin.ListArchive(&host, archive.c_str(), &listing);
  host.EndCall();
  if (!listed) return ExitFailure;
  *entries = std::move(listing.entries);
  return ExitSuccess;
}

int ResolveInArchive(const PluginApi& plugin, ConsoleHost& host, const std::string& archive,
                     const std::string& shownArchive, const std::vector<std::string>& paths,
                     std::vector<ArchiveItem>* items) {
  std::vector<ListedEntry> entries;
  const int listed = ListInArchive(plugin, host, archive, shownArchive, &entries);
  if (listed != ExitSuccess) return listed;
  ResolveProblem problem;
  switch (ResolveArchivePaths(entries, paths, items, &problem)) {
    case Resolution::Resolved:
      return ExitSuccess;
    case Resolution::Missing:
      host.SayAbout(problem.path, "not in the archive");
      return ExitFailure;
    case Resolution::Ambiguous: {
      std::string names;
      for (const std::string& candidate : problem.candidates)
        names += (names.empty() ? "" : ", ") + ShownPath(candidate);
      host.SayAbout(problem.path, "names several entries that differ only in letter case: " + names);
      return ExitUsage;
    }
  }
  return ExitFailure;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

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

}  // namespace pakcli
