// Temporary directories and whole-file helpers for tests.
#include "tests/support/files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
  // Shared by all objects of the process and atomic, so threads get different numbers; the clock
  // stamp makes a clash between processes unlikely.
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    fs::path candidate = fs::temp_directory_path() /
                         ("paktest-" + std::to_string(stamp % 1000000007) + "-" +
                          std::to_string(counter++));
    std::error_code ec;
    // Returns false without an error when the directory already exists. The loop then tries the
    // next number, so an existing directory is never adopted and later deleted.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
    if (ec) throw std::runtime_error("cannot create " + candidate.string() + ": " + ec.message());
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The form with an error code is used because a destructor must not throw; what cannot be
  // removed stays behind.
  fs::remove_all(path_, ec);
}

std::string TempDir::Path(const std::string& relative) const {
  // Returned without joining, since appending an empty path would add a trailing separator.
  if (relative.empty()) return path_.string();
  std::string path;
  if (!AnsiPath(path_ / LocalPath(relative), &path))
    throw std::runtime_error("not in the ANSI code page: " + path_.string());
  return path;
}

std::string ReadLocalFile(const fs::path& path) {
  // Binary, so that Windows does not translate line ends or stop at a 0x1A byte.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  // For an empty file this sets the fail state of the string stream, but str() still returns the
  // empty text.
  out << in.rdbuf();
  return out.str();
}

std::string ReadFileBytes(const std::string& path) { return ReadLocalFile(LocalPath(path)); }

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(LocalPath(path), std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(LocalPath(path), ec);
}

bool OpenableExclusively(const std::string& path, DWORD* error) {
  // OPEN_EXISTING keeps the probe from creating a missing file, which fails here like one that is
  // in use.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Read at once, before another call can change the last error.
    if (error != nullptr) *error = GetLastError();
    return false;
  }
  CloseHandle(file);
  return true;
}

std::vector<std::pair<std::string, std::string>> TreeContents(const std::string& root) {
  std::vector<std::pair<std::string, std::string>> files;
  const fs::path base = LocalPath(root);
  for (const auto& item : fs::recursive_directory_iterator(base)) {
    if (!item.is_regular_file()) continue;
    const fs::path relative = fs::relative(item.path(), base);
    std::string name;
    // A name that cannot be converted is marked rather than dropped, so it shows up in a
    // comparison of trees.
    if (!AnsiPath(relative, &name)) name = "<not in the ANSI code page> " + relative.string();
    std::replace(name.begin(), name.end(), '\\', '/');
    files.emplace_back(name, ReadLocalFile(item.path()));
  }
  // The order of a directory walk is unspecified; sorting makes two trees comparable.
  std::sort(files.begin(), files.end());
  return files;
}
