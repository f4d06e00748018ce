// The file system calls that the directory work makes, one table of them: a
// host that routes its system calls through a layer of its own (the console
// host, whose tests fail them one by one) puts that layer's in their place.
// Each call behaves as the std::filesystem call of its name with an error
// code; a path that is not there is no error for the looks.
#pragma once

#include <filesystem>
#include <system_error>

struct DirectoryCalls {
  // stat and lstat: file_type::not_found, with no error, when nothing is there.
  std::filesystem::file_status (*status)(const std::filesystem::path& path, std::error_code& ec);
  std::filesystem::file_status (*symlinkStatus)(const std::filesystem::path& path, std::error_code& ec);
  // mkdir of one folder: false, with no error, when it exists already.
  bool (*createDirectory)(const std::filesystem::path& path, std::error_code& ec);
  // rename, replacing a file at `to`.
  void (*rename)(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);
  // unlink of a file and rmdir of an empty folder.
  void (*removeFile)(const std::filesystem::path& path, std::error_code& ec);
  void (*removeDirectory)(const std::filesystem::path& path, std::error_code& ec);
};

// The calls in use; the std::filesystem ones until UseDirectoryCalls.
const DirectoryCalls& DirectoryCallsInUse();
void UseDirectoryCalls(const DirectoryCalls& calls);
