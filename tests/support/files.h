// Files for tests: a fresh temporary directory per test and whole-file reads
// and writes. Paths are strings for the plug-in: in the ANSI code page, with
// '\' or '/' between components.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hostlib/path_forms.h"
#include "platform/platform.h"

// A new empty directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `relative` below this directory, as a string for the plug-in: in the ANSI
  // code page, and '\' inside `relative` is accepted on every system.
  std::string Path(const std::string& relative = "") const;

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::string& path);
// A file named as the file system holds it (found by a walk of a directory).
std::string ReadLocalFile(const std::filesystem::path& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// True when nobody holds the file open: an open with share mode 0, which
// keeps every other opener out, succeeds. Else false, with the open's error
// in *error when it is given.
bool OpenableExclusively(const std::string& path, DWORD* error = nullptr);
// Every regular file below `root`, as '/'-separated relative paths in the ANSI
// code page with their contents, sorted.
std::vector<std::pair<std::string, std::string>> TreeContents(const std::string& root);
