// The directory work of the console host through its switch of system calls.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "hostlib/directory_calls.h"
#include "tools/system/system.h"
#include "tools/system/system_calls_posix.h"

namespace pakcli {

namespace fs = std::filesystem;

namespace {

// Supplies the directory operations of the console host on POSIX as a table of functions over the
// sys:: calls. Each one reports through its error_code, cleared on success and filled from errno
// on failure, and throws nothing for a failed call. Both status functions share one routine that
// turns a stat result into the standard library's type and permissions.
std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

fs::file_type TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return fs::file_type::regular;
  if (S_ISDIR(mode)) return fs::file_type::directory;
  if (S_ISLNK(mode)) return fs::file_type::symlink;
  if (S_ISBLK(mode)) return fs::file_type::block;
  if (S_ISCHR(mode)) return fs::file_type::character;
  if (S_ISFIFO(mode)) return fs::file_type::fifo;
  if (S_ISSOCK(mode)) return fs::file_type::socket;
  return fs::file_type::unknown;
}

fs::file_status Look(int (*look)(const char*, struct ::stat*), const fs::path& path, std::error_code& ec) {
  ec.clear();
  struct ::stat info;
  // A mode of 0100644 becomes a regular file with permissions 0644: the mask drops the type bits,
  // which TypeOf reads separately.
  if (look(path.c_str(), &info) == 0)
    return fs::file_status(TypeOf(info.st_mode), static_cast<fs::perms>(info.st_mode & 07777));
  // A missing path is an answer, not an error: `ec` stays clear, so callers can tell "nothing
  // there" from "could not look".
  if (errno == ENOENT || errno == ENOTDIR) return fs::file_status(fs::file_type::not_found);
  ec = LastError();
  return fs::file_status(fs::file_type::none);
}

fs::file_status Status(const fs::path& path, std::error_code& ec) { return Look(sys::Stat, path, ec); }

fs::file_status SymlinkStatus(const fs::path& path, std::error_code& ec) { return Look(sys::LinkStat, path, ec); }

bool CreateDirectory(const fs::path& path, std::error_code& ec) {
  ec.clear();
  if (sys::MakeDirectory(path.c_str(), 0777) == 0) return true;
  // Taken before Status runs, whose own system call may overwrite errno.
  const std::error_code made = LastError();
  // A folder there already is what was asked for; anything else is not.
  if (made.value() == EEXIST && fs::is_directory(Status(path, ec))) return false;
  // When looking at the existing name failed, that error stays. Otherwise the one from making the
  // folder is reported, such as EEXIST when a plain file has the name.
  if (!ec) ec = made;
  return false;
}

void Rename(const fs::path& from, const fs::path& to, std::error_code& ec) {
  ec = sys::Rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : LastError();
}

void RemoveFile(const fs::path& path, std::error_code& ec) {
  ec = sys::Unlink(path.c_str()) == 0 ? std::error_code() : LastError();
}

void RemoveDirectory(const fs::path& path, std::error_code& ec) {
  ec = sys::RemoveDirectory(path.c_str()) == 0 ? std::error_code() : LastError();
}

}  // namespace

void RouteDirectoryWork() {
  // The order matters: Status and SymlinkStatus have the same signature, as do RemoveFile and
  // RemoveDirectory, so a swap would still compile.
  UseDirectoryCalls(DirectoryCalls{Status, SymlinkStatus, CreateDirectory, Rename, RemoveFile, RemoveDirectory});
}

}  // namespace pakcli
