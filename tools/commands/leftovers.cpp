// SayLeftoversBeside: the names of the folder that begin with the archive's
// hidden name, each taken only when it has exactly one of pak's forms.
#include "tools/commands/leftovers.h"

#include <cstdio>

#include "tools/plan/safe_copy_names.h"
#include "tools/reader/change_record.h"
#include "tools/system/held_file.h"
#include "tools/system/record_file.h"

namespace pakcli {

std::string ShownSize(std::uint64_t bytes) {
  // Below 1 MiB the count is exact, so 1048575 gives "1048575 bytes"; from there on one decimal is
  // kept, so 1572864 gives "1.5 MiB".
  if (bytes < 1024 * 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  // The largest 64-bit size takes 20 characters here, 14 of them digits before the point.
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

void SayLeftoversBeside(ConsoleHost& host, const std::string& archive) {
  const std::string::size_type slash = archive.find_last_of("/\\");
  // The separator stays on the folder, so that folder + fileName below is a full path; without one
  // the folder is empty.
  const std::string folder = slash == std::string::npos ? std::string() : archive.substr(0, slash + 1);
  const std::string name = archive.substr(folder.size());
  const std::string halfRecord = ChangeRecordName(name) + ".new";
  // The prefix alone is too wide: for a.pak it also finds names that begin with .a.pak2, hence the
  // exact tests below.
  for (const std::string& fileName : FileNamesStartingWith(folder, "." + name)) {
    const char* what = nullptr;
    if (IsSafeCopyName(fileName, name)) what = "left behind by a --safe run that was stopped";
    else if (fileName == halfRecord) what = "a change record that was cut off while it was written";
    if (what == nullptr) continue;
    const std::string path = folder + fileName;
    FileIdentity identity;
    // IdentityOf comes second and must succeed, since the message takes its size from identity; a
    // file failing either test is passed over silently.
    if (ProbeRecord(path) != RecordPresence::Unused || !IdentityOf(path, &identity)) continue;
    host.SayAbout(path, std::string("(") + ShownSize(identity.size) + ") " + what +
                            "; the next add or delete of the archive removes it");
  }
}

}  // namespace pakcli
