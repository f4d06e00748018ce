// pak cat: one entry to stdout, its bytes read straight from the archive, so
// that nothing is left behind however the command ends.
#include <cstdio>

#include "hostlib/path_forms.h"
#include "tools/commands/command_support.h"
#include "tools/commands/commands.h"
#include "tools/commands/cut_off_report.h"
#include "tools/commands/leftovers.h"
#include "tools/commands/outcome_record.h"
#include "tools/reader/archive_file.h"
#include "tools/system/system.h"

namespace pakcli {

Step RunCat(const PluginApi& plugin, const CommandLine& line) {
  OutcomeRecord outcomes;
  ConsoleHost host(line.host);
  host.Record(&outcomes);
  if (Step faced = FaceArchive(host, line.archive, ArchiveUse::Read, false); !faced.done()) return faced;
  const std::string archive = HostPath(FullPath(line.archive));
  // The names as the plug-in lists them, and its verdict on the archive.
  std::vector<ArchiveItem> items;
  if (Step resolved = ResolveInArchive(plugin, host, archive, line.archive, line.paths, &items); !resolved.done())
    return resolved;
  const ArchiveItem& item = items.front();
  const std::string path = item.parent.empty() ? item.name : item.parent + "\\" + item.name;
  if (item.directory) {
    return Step::Failed(ShownPath(path) + ": a directory, not a file");
  }
  ArchiveFile reader;
  const Step opened = reader.Open(line.archive);
  const bool read = opened.done() && reader.Readable().done();
  const StoredEntry* entry = read ? reader.Find(EntryNameOf(path)) : nullptr;
  if (entry == nullptr) {
    // The plug-in listed it: a reader that could not read the archive says why.
    const std::string why = !opened.done() ? WhyArchiveNotRead(line.archive, reader.readError()) : reader.readError();
    return Step::Failed(ShownPath(path) + ": cannot be read from the archive" + (why.empty() ? "" : " (" + why + ")"));
  }
  WriteStdoutAsBytes();
  bool writeFailed = false;
  const Step streamed = reader.Stream(*entry, [&writeFailed](const char* bytes, std::size_t length) {
    writeFailed = std::fwrite(bytes, 1, length, stdout) != length;
    return !writeFailed;
  });
  if (!writeFailed && !streamed.done()) return Step::Failed(ShownPath(path) + ": " + streamed.say());
  if (!writeFailed && std::fflush(stdout) == 0) return Step::Done();
  // A reader that went away (a closed pipe) wanted no more: no message.
  if (StdoutReaderGone()) return Step::Failed();
  return Step::Failed("cannot write the entry to the standard output");
}

}  // namespace pakcli
