// pak cat: one entry to stdout, extracted by the plug-in into a private
// temporary directory and copied from there.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "hostlib/directory_work.h"
#include "hostlib/path_forms.h"
#include "tools/command_support.h"
#include "tools/commands.h"
#include "tools/system.h"

namespace fs = std::filesystem;

namespace {

// A new empty directory of our own under the system's temporary directory;
// empty when none can be made.
std::string MakePrivateDirectory() {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) return std::string();
  std::random_device seed;
  std::mt19937 random(seed());
  // create_directory returns true only when it made the directory itself, so a name that already
  // exists is never shared; it just costs one of the 100 attempts.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("pak-cat-" + std::to_string(random() % 1000000000u));
    if (fs::create_directory(candidate, ec)) {
      std::string path;
      // When AnsiPath refuses the path, the new directory is removed again and the caller gets the
      // same empty string as when none was made.
      if (AnsiPath(candidate, &path)) return HostPath(path);
      fs::remove(candidate, ec);
      return std::string();
    }
  }
  return std::string();
}

// Copies the file to stdout; false when a read or a write fails.
bool CopyToStdout(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  char block[64 * 1024];
  while (in) {
    // The last read usually falls short and sets failbit, yet gcount still holds its bytes: 100000
    // bytes arrive as 65536, then 34464, and the loop ends.
    in.read(block, sizeof block);
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got != 0 && std::fwrite(block, 1, got, stdout) != got) return false;
  }
  // A read error ends the loop too, so eof tells the two apart. The flush brings out a write
  // failure still hidden in the buffer.
  return in.eof() && std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace

int RunCat(const PluginApi& plugin, const CommandLine& line) {
  ConsoleHost host(line.host);
  if (!ArchiveExists(host, line.archive)) return ExitFailure;
  const std::string archive = HostPath(FullPath(line.archive));
  std::vector<ArchiveItem> items;
  const int resolved = ResolveInArchive(plugin, host, archive, line.archive, line.paths, &items);
  if (resolved != ExitSuccess) return resolved;
  const ArchiveItem& item = items.front();
  // An entry without a parent gets no leading backslash; parent "a\b" and name "c.txt" give
  // "a\b\c.txt".
  const std::string path = item.parent.empty() ? item.name : item.parent + "\\" + item.name;
  if (item.directory) {
    host.SayAbout(ShownPath(path), "a directory, not a file");
    return ExitFailure;
  }
  const std::string directory = MakePrivateDirectory();
  if (directory.empty()) {
    host.Say("cannot make a temporary directory for the entry");
    return ExitFailure;
  }
  host.BeginCall("call PAKUnpackOneFile (entry path " + ShownPath(path) + ")",
                 CallScope{line.archive, "", ShownPath(path), nullptr});
  const BOOL result =
      plugin.UnpackOneFile(&host, archive.c_str(), CurrentPathOf(path).c_str(), directory.c_str());
  host.EndCall();
  int status = Outcome(result, host);
  if (status == ExitSuccess) {
    // Set before the first byte goes out, as a text-mode stdout on Windows would turn \n into
    // \r\n.
    WriteStdoutAsBytes();
    if (!CopyToStdout(LocalPath(directory + "\\" + item.name))) {
      host.Say("cannot write the entry to the standard output");
      status = ExitFailure;
    }
  }
  // Reached whether extraction or copying worked or not; the early returns all come before the
  // directory exists.
  RemoveTree(directory);
  return status;
}
