// ArchiveHold, HeldFile and the folder flush on POSIX systems. The archive
// is held with the exclusive flock that the platform layer takes for the
// plug-in's own opens without sharing, so every pak and every plug-in keeps
// out. A temporary file is held with an open-file-description lock instead:
// those locks are apart from flock, so the plug-in opens a held temporary
// file as any other. The kernel drops both when the run ends, however it ends.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/posix/ansi_names.h"
#include "tools/system/held_file.h"
#include "tools/system/system_calls_posix.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

// A path as the file system takes it: the names the console host keeps are
// in the ANSI code page.
std::string Local(const std::string& path) { return posix_layer::AnsiToUtf8(path); }

std::string SystemError() { return std::strerror(errno); }

// `fd` is still the file found at `path`.
bool SameFile(int fd, const std::string& path) {
  struct stat opened, named;
  return fstat(fd, &opened) == 0 && stat(Local(path).c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Copies with copy_file_range while the file system takes it; Failed with
// *unsupported set when it does not, before anything was copied.
Step CopyInKernel(int in, int out, bool* unsupported) {
  constexpr std::size_t Chunk = 8 << 20;
  loff_t from = 0;
  for (;;) {
    if (InterruptPending()) return Step::Stopped();
    const ssize_t n = sys::CopyRange(in, &from, out, Chunk);
    if (n == 0) return Step::Done();
    if (n < 0) {
      if (errno == EINTR) continue;
      *unsupported = from == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                                   errno == EOPNOTSUPP);
      return Step::Failed(SystemError());
    }
  }
}

Step CopyThroughBuffer(int in, int out) {
  std::vector<char> buffer(1 << 20);
  for (off_t from = 0;;) {
    if (InterruptPending()) return Step::Stopped();
    const ssize_t n = sys::Read(in, buffer.data(), buffer.size(), from);
    if (n == 0) return Step::Done();
    if (n < 0) {
      if (errno == EINTR) continue;
      return Step::Failed(SystemError());
    }
    from += n;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = sys::Write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return Step::Failed(SystemError());
      done += w;
    }
  }
}

}  // namespace

Step ArchiveHold::Take(const std::string& path) {
  const int fd = sys::Open(Local(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Step::Failed(SystemError());
  if (sys::Flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const std::string why = errno == EWOULDBLOCK ? "another program has it open" : SystemError();
    close(fd);
    return Step::Failed(why);
  }
  handle_ = fd;
  return Step::Done();
}

void ArchiveHold::Release() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
}

Step ArchiveHold::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const {
  char* out = static_cast<char*>(buffer);
  for (std::size_t done = 0; done < length;) {
    const ssize_t n = sys::Read(static_cast<int>(handle_), out + done, length - done,
                            static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Step::Failed(n == 0 ? std::string("the file ends early") : SystemError());
    done += static_cast<std::size_t>(n);
  }
  return Step::Done();
}

void HeldFile::Release() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
}

Step HeldFile::Create(const std::string& path, const std::string& model) {
  const int fd = sys::Open(Local(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Step::Failed(SystemError());
  if (!sys::LockWhole(fd, F_WRLCK)) {
    const std::string why = SystemError();
    sys::Unlink(Local(path).c_str());
    close(fd);
    return Step::Failed(why);
  }
  // Another run that removes unused files may have found the new file in the
  // moment before the lock; then it is gone, or no longer this file.
  if (!SameFile(fd, path)) {
    close(fd);
    return Step::Failed("another run removed the new file");
  }
  struct stat original;
  if (stat(Local(model).c_str(), &original) == 0) {
    // The file will stand in for the archive: its owner and permissions.
    // Only the superuser may give the file away; for anyone else it stays
    // theirs, which is no reason to stop.
    const int owned = fchown(fd, original.st_uid, original.st_gid);
    const int moded = fchmod(fd, original.st_mode & 07777);
    (void)owned;
    (void)moded;
  }
  handle_ = fd;
  path_ = path;
  return Step::Done();
}

Step HeldFile::CopyFrom(const ArchiveHold& archive) {
  const int in = static_cast<int>(archive.handle()), out = static_cast<int>(handle_);
  bool unsupported = false;
  const Step result = CopyInKernel(in, out, &unsupported);
  return unsupported ? CopyThroughBuffer(in, out) : result;
}

Step HeldFile::Append(const void* bytes, std::size_t length) {
  const char* from = static_cast<const char*>(bytes);
  for (std::size_t done = 0; done < length;) {
    const ssize_t n = sys::Write(static_cast<int>(handle_), from + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Step::Failed(n == 0 ? std::string("the file takes no more bytes") : SystemError());
    done += static_cast<std::size_t>(n);
  }
  return Step::Done();
}

Step HeldFile::Flush() {
  return sys::Fsync(static_cast<int>(handle_)) == 0 ? Step::Done() : Step::Failed(SystemError());
}

Step HeldFile::ReplaceAndRelease(const std::string& target, ArchiveHold* archive) {
  // The archive stays held through the rename: nobody writes the old file
  // in the meantime, and a name that came up meanwhile is not replaced.
  const std::string from = Local(path_);
  const std::string to = Local(target);
  int renamed = archive != nullptr
                    ? sys::Rename(from.c_str(), to.c_str())
                    : sys::RenameNoReplace(from.c_str(), to.c_str());
  // A file system without RENAME_NOREPLACE: a new link, which an existing
  // name refuses, and the old name removed.
  if (renamed != 0 && archive == nullptr && errno == EINVAL) {
    renamed = sys::Link(from.c_str(), to.c_str());
    if (renamed == 0) sys::Unlink(from.c_str());
  }
  if (renamed != 0) return Step::Failed(SystemError());
  if (archive != nullptr) archive->Release();
  Release();
  return Step::Done();
}

void HeldFile::RemoveAndRelease() {
  if (handle_ >= 0) sys::Unlink(Local(path_).c_str());
  Release();
}

Step FlushFolder(const std::string& folder) {
  const int fd = sys::Open(Local(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const Step flushed = fd >= 0 && sys::Fsync(fd) == 0 ? Step::Done() : Step::Failed(SystemError());
  if (fd >= 0) close(fd);
  return flushed;
}

bool RemoveIfUnused(const std::string& path) {
  const int fd = sys::Open(Local(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  // A shared lock is refused while a run holds the file; the unlink happens
  // under the lock, on the file that was checked.
  const bool unused = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && sys::LockWhole(fd, F_RDLCK) &&
                      SameFile(fd, path);
  const bool removed = unused && sys::Unlink(Local(path).c_str()) == 0;
  close(fd);
  return removed;
}

std::vector<std::string> FileNamesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  DIR* directory = opendir(Local(folder).c_str());
  if (directory == nullptr) return names;
  while (const dirent* entry = readdir(directory)) {
    std::string name;
    if (!posix_layer::Utf8ToAnsi(entry->d_name, &name)) continue;  // no name the console host made
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  closedir(directory);
  return names;
}

}  // namespace pakcli
