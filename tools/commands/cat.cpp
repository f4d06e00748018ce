// pak cat: one entry to stdout, its bytes read straight from the archive, so
// that nothing is left behind however the command ends.
#include <cstdio>

#include "hostlib/path_forms.h"
#include "tools/commands/command_support.h"
#include "tools/commands/commands.h"
#include "tools/reader/archive_reader.h"
#include "tools/system/system.h"

namespace pakcli {

int RunCat(const PluginApi& plugin, const CommandLine& line) {
  ConsoleHost host(line.host);
  if (!ArchiveExists(host, line.archive)) return ExitFailure;
  const std::string archive = HostPath(FullPath(line.archive));
  // The names as the plug-in lists them, and its verdict on the archive.
  std::vector<ArchiveItem> items;
  const int resolved = ResolveInArchive(plugin, host, archive, line.archive, line.paths, &items);
  if (resolved != ExitSuccess) return resolved;
  const ArchiveItem& item = items.front();
  const std::string path = item.parent.empty() ? item.name : item.parent + "\\" + item.name;
  if (item.directory) {
    host.SayAbout(ShownPath(path), "a directory, not a file");
    return ExitFailure;
  }
  StoredArchive reader;
  const StoredEntry* entry = reader.Open(line.archive) ? reader.Find(EntryNameOf(path)) : nullptr;
  if (entry == nullptr) {
    host.SayAbout(ShownPath(path), "cannot be read from the archive");
    return ExitFailure;
  }
  WriteStdoutAsBytes();
  switch (reader.Stream(*entry, stdout)) {
    case StreamResult::Written:
      return ExitSuccess;
    case StreamResult::OutsideFile:
      host.SayAbout(ShownPath(path), "its data lies outside the archive file");
      return ExitFailure;
    case StreamResult::ReadFailed:
      host.SayAbout(ShownPath(path), "cannot read its data from the archive");
      return ExitFailure;
    case StreamResult::WriteFailed:
      break;
  }
  // A reader that went away (a closed pipe) wanted no more: no message.
  if (StdoutReaderGone()) return ExitFailure;
  host.Say("cannot write the entry to the standard output");
  return ExitFailure;
}

}  // namespace pakcli
