// The table of the directory work's file system calls, std::filesystem's by default.
#include "hostlib/directory_calls.h"

namespace fs = std::filesystem;

namespace {

// std::filesystem sets the error of a path that is not there too.
fs::file_status Found(const fs::file_status& status, std::error_code& ec) {
  if (status.type() == fs::file_type::not_found) ec.clear();
  return status;
}

fs::file_status Status(const fs::path& path, std::error_code& ec) { return Found(fs::status(path, ec), ec); }

fs::file_status SymlinkStatus(const fs::path& path, std::error_code& ec) {
  return Found(fs::symlink_status(path, ec), ec);
}

bool CreateDirectory(const fs::path& path, std::error_code& ec) { return fs::create_directory(path, ec); }

void Rename(const fs::path& from, const fs::path& to, std::error_code& ec) { fs::rename(from, to, ec); }

void Remove(const fs::path& path, std::error_code& ec) { fs::remove(path, ec); }

DirectoryCalls inUse{Status, SymlinkStatus, CreateDirectory, Rename, Remove, Remove};

}  // namespace

const DirectoryCalls& DirectoryCallsInUse() { return inUse; }

void UseDirectoryCalls(const DirectoryCalls& calls) { inUse = calls; }
