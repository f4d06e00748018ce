// ExtractionNotePath and RemoveLeftoverExtractions.
#include "tools/host/extraction_notes.h"

#include <cstdio>
#include <filesystem>

#include "hostlib/directory_work.h"
#include "hostlib/path_forms.h"
#include "tools/system/held_file.h"

namespace pakcli {

namespace fs = std::filesystem;

namespace {

// Ties a temporary extraction folder to a note file beside it, and later uses the notes to find
// folders to clean up. ExtractionNotePath builds the note's path from the folder's;
// RemoveLeftoverExtractions goes the other way, cutting the prefix off each note it finds to get
// the folder's name. Both depend on the same prefix, so a changed prefix leaves older notes
// unfound.
const char NotePrefix[] = ".pak-extracting-";

std::uint64_t TreeBytes(const fs::path& folder) {
  std::uint64_t bytes = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) bytes += it->file_size(ec);
  return bytes;
}

}  // namespace

std::string ExtractionNotePath(const std::string& temp) {
  // Trailing separators must go first, or the last component would be empty: "out/WoxAB12.TMP/"
  // gives "out/.pak-extracting-WoxAB12.TMP".
  std::string path = temp;
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  const std::string::size_type slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string note;
  AnsiPath(LocalPath(folder + NotePrefix + path.substr(folder.size())), &note);
  return note;
}

void RemoveLeftoverExtractions(ConsoleHost& host, const std::string& target) {
  // An empty target means the current folder, and back() below needs a non-empty string.
  std::string folder = target.empty() ? std::string(".") : target;
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  for (const std::string& name : FileNamesStartingWith(folder, NotePrefix)) {
    // sizeof counts the closing NUL, so 17 - 1 = 16 characters are cut.
    const std::string temp = name.substr(sizeof NotePrefix - 1);
    // Only the folder names that GetTempFileNameA makes with pak's prefix.
    if (temp.size() < 8 || temp.compare(0, 3, "Wox") != 0 || temp.compare(temp.size() - 4, 4, ".TMP") != 0)
      continue;
    const fs::path local = LocalPath(folder + temp);
    std::error_code ec;
    const bool isFolder = fs::is_directory(local, ec);
    // Measured before the removal, since the message gives the size afterwards.
    const std::uint64_t bytes = isFolder ? TreeBytes(local) : 0;
    // The note goes only when no run holds it; then the folder is a leftover.
    if (!RemoveIfUnused(folder + name)) continue;
    // A note without a folder counts as success and is reported with 0 bytes.
    const std::error_code why = isFolder ? RemoveTree(HostPath(folder + temp)) : std::error_code();
    char size[32];
    std::snprintf(size, sizeof size, "%llu", static_cast<unsigned long long>(bytes));
    const std::string what = std::string("the temporary folder of an extraction that was cut off (") + size + " bytes)";
    host.SayAbout(folder + temp, why ? what + ": cannot remove it (" + why.message() + ")" : "removed, " + what);
  }
}

}  // namespace pakcli
