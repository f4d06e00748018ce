// The workspace, name forms and stop on violation for the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/archive_invariants.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

// More levels than a 56-byte name can climb with "../".
constexpr int GuardDepth = 24;

const std::string Updir = "__$UPDIR";

// Looks only at what follows the match, not at what precedes it: "a__$UPDIR" matches at 1, while
// "__$UPDIRx" does not match at 0. `at` must not exceed the text's size, or compare throws.
bool UpdirAt(const std::string& text, std::size_t at) {
  if (text.compare(at, Updir.size(), Updir) != 0) return false;
  const std::size_t behind = at + Updir.size();
  return behind == text.size() || text[behind] == '\\';
}

// Converts from `start`: '\' to '/', "__$UPDIR" before '\' or the end to "..".
// With `oneAttempt`, a '_' starts one attempt to match and the characters it
// examined are not looked at again; otherwise every position is tried.
std::string Convert(const std::string& host, std::size_t start, bool oneAttempt) {
  std::string out;
  std::size_t i = start;
  while (i < host.size()) {
    if (UpdirAt(host, i)) {
      out += "..";
      i += Updir.size();
      continue;
    }
    std::size_t examined = 1;
    // "___$UPDIR" tells the two modes apart. One attempt examines "__", fails at the third '_' and
    // resumes behind both, so the text stays as it is. Trying every position finds the match at 1
    // and gives "_..".
    if (oneAttempt && host[i] == '_') {
      while (examined < Updir.size() && i + examined < host.size() &&
             host[i + examined] == Updir[examined])
        ++examined;
    }
    for (std::size_t k = 0; k < examined; ++k) out += host[i + k] == '\\' ? '/' : host[i + k];
    i += examined;
  }
  return out;
}

}  // namespace

FuzzWorkspace::FuzzWorkspace() {
  const fs::path base = fs::temp_directory_path() / ("pakfuzz-" + std::to_string(getpid()));
  fs::remove_all(base);
  // The working directory lies 24 levels below root, so a file written through a climbing name
  // still lands under root, where CheckOutside looks.
  for (int i = 0; i < GuardDepth; ++i) work_ += "g/";
  work_ += "work";
  root = base.string();
  archive = (base / work_ / "a.pak").string();
  target = (base / work_ / "target").string();
  source = (base / work_ / "source").string();
  fs::create_directories(target);
  fs::create_directories(source);
  hostArchive = HostPath(archive);
  hostTarget = HostPath(target);
  hostSource = HostPath(source);
}

FuzzWorkspace::~FuzzWorkspace() {
  std::error_code error;
  // The overload with an error code does not throw for a file system error, which would end the
  // process from inside a destructor.
  fs::remove_all(root, error);
}

void FuzzWorkspace::Reset(const std::string& archiveBytes) {
  ClearTarget();
  fs::remove_all(source);
  fs::create_directories(source);
  WriteFileBytes(archive, archiveBytes);
}

void FuzzWorkspace::ClearTarget() {
  fs::remove_all(target);
  fs::create_directories(target);
}

void FuzzWorkspace::CheckOutside(const char* call) const {
  Require(call, CheckNothingOutside(root, {work_ + "/a.pak", work_ + "/target", work_ + "/source"}));
}

std::string FuzzWorkspace::ArchiveBytes() const {
  // A missing archive reads the same as an empty one.
  return FileExists(archive) ? ReadFileBytes(archive) : std::string();
}

void Require(const char* call, const std::vector<std::string>& violations) {
  if (violations.empty()) return;
  std::fprintf(stderr, "invariant violated after %s:\n%s", call, JoinViolations(violations).c_str());
  std::fflush(stderr);
  // Aborting makes the fuzzer record the input as a crash; stderr is flushed first because abort
  // need not do so.
  std::abort();
}

std::vector<std::string> Components(const std::string& archiveName) {
  // Starts with one part, so the result is never empty: "" gives one empty part and "a//b" gives
  // "a", "", "b". Callers take sizes modulo the count and read the first part unchecked.
  std::vector<std::string> parts(1);
  for (char c : archiveName) {
    if (c == '/') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

std::string HostForm(const std::string& archiveName) {
  std::string host;
  const std::vector<std::string> parts = Components(archiveName);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i != 0) host += '\\';
    host += parts[i] == ".." ? Updir : parts[i];
  }
  return host;
}

std::vector<std::string> ArchiveForms(const std::string& host, HostString kind) {
  std::vector<std::string> forms;
  for (bool oneAttempt : {false, true}) {
    std::string form;
    switch (kind) {
      case HostString::CurrentPath:
        // Skips one leading '\' and ends a non-empty path with '/', so a name can be appended
        // directly: "\docs" becomes "docs/", while "\" and "" stay empty.
        form = Convert(host, !host.empty() && host[0] == '\\' ? 1 : 0, oneAttempt);
        if (!form.empty()) form += '/';
        break;
      case HostString::SelectedName:
        // Only a leading "__$UPDIR" is replaced and any '\' is kept, so both passes give the same
        // form and the duplicate is dropped below.
        form = UpdirAt(host, 0) ? ".." + host.substr(Updir.size()) : host;
        break;
      case HostString::PackedName:
        form = Convert(host, 0, oneAttempt);
        break;
    }
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(form);
  }
  return forms;
}
