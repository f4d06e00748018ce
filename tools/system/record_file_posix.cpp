// The record file on POSIX systems: held with an open-file-description write
// lock, which the kernel drops when the run ends, however it ends; a run that
// asks for a shared lock learns whether another holds it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/posix/ansi_names.h"
#include "tools/system/record_file.h"
#include "tools/system/system_calls_posix.h"

namespace pakcli {

namespace {

// Writes a change record, holds it, and finds out for other runs whether one is held. Create fills
// and locks a temporary file and renames it into place; WriteAt and Flush then use the descriptor
// in handle_, and the lock lasts until that is closed. ProbeRecord tests the lock, while the other
// functions on a path open it anew for each call. Record paths pass through Local before they
// reach the system, and reasons for failure come from errno, so it is read before any cleanup.
std::string Local(const std::string& path) { return posix_layer::AnsiToUtf8(path); }
std::string SystemError() { return std::strerror(errno); }
bool FolderRefused(int error) { return error == ENOSPC || error == EDQUOT || error == EACCES || error == EPERM; }

// Carries on after a short write: when 40 of 100 bytes at offset 8 are taken, the next call writes
// 60 at 48. On false the reason is in errno, and part of the data may already be written.
bool WriteAll(int fd, const char* data, std::size_t length, off_t at) {
  for (std::size_t done = 0; done < length;) {
    const ssize_t n = sys::WriteAt(fd, data + done, length - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno; without this the caller would report an older
      // error.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool IdentityOf(const std::string& path, FileIdentity* identity) {
  struct statx info;
  // With flags 0 a symbolic link is followed, so the identity is that of the file it leads to.
  if (statx(AT_FDCWD, Local(path).c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return false;
  identity->size = info.stx_size;
  identity->modified = static_cast<std::int64_t>(info.stx_mtime.tv_sec) * 1000000000 + info.stx_mtime.tv_nsec;
  // The major number fills the upper 32 bits: device 8:1 becomes 0x800000001.
  identity->volume = (std::uint64_t{info.stx_dev_major} << 32) | info.stx_dev_minor;
  identity->file = info.stx_ino;
  // stx_mask tells whether the file system gave a birth time at all; with 0 here, SameFile
  // compares the volume and file numbers alone.
  identity->born = (info.stx_mask & STATX_BTIME) != 0
                       ? static_cast<std::int64_t>(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec
                       : 0;
  return true;
}

std::string BootIdentity() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  // When the file cannot be opened, the line stays empty, which is the answer for an unknown boot.
  std::getline(in, id);
  return id;
}

std::uint32_t ThisProcess() { return static_cast<std::uint32_t>(getpid()); }

void RecordFile::Release() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
}

bool RecordFile::Create(const std::string& path, const std::string& bytes) {
  const std::string local = Local(path);
  // A new file under a name of its own, renamed into place once it is whole
  // and held: a reader never meets a record half written.
  const std::string temporary = local + ".new";
  // Opened without O_TRUNC: the file is emptied only once the lock is won, as another run may hold
  // a file of this name.
  const int fd = sys::Open(temporary.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    folderRefused_ = FolderRefused(errno);
    error_ = SystemError();
    return false;
  }
  // The order matters. The lock comes before the first change, and the contents are on disk before
  // the rename gives them the record's name. The lock belongs to the open file and not to its
  // name, so it outlasts the rename.
  if (!sys::LockWhole(fd, F_WRLCK) || sys::Truncate(fd, 0) != 0 || !WriteAll(fd, bytes.data(), bytes.size(), 0) ||
      sys::Fsync(fd) != 0 || sys::Rename(temporary.c_str(), local.c_str()) != 0) {
    folderRefused_ = FolderRefused(errno);
    error_ = SystemError();
    sys::Unlink(temporary.c_str());
    close(fd);
    return false;
  }
  handle_ = fd;
  path_ = path;
  return true;
}

bool RecordFile::WriteAt(std::uint64_t offset, const std::string& bytes) {
  if (WriteAll(static_cast<int>(handle_), bytes.data(), bytes.size(), static_cast<off_t>(offset)))
    return true;
  error_ = SystemError();
  return false;
}

bool RecordFile::Flush() {
  if (sys::Fsync(static_cast<int>(handle_)) == 0) return true;
  error_ = SystemError();
  return false;
}

bool RecordFile::RemoveAndRelease() {
  // The name goes while the lock is still held, so no other run can find this record unheld in
  // between. Without a handle there is nothing to remove, which counts as success; after a failed
  // removal the hold is released all the same.
  const bool removed = handle_ < 0 || sys::Unlink(Local(path_).c_str()) == 0;
  if (!removed) error_ = SystemError();
  Release();
  return removed;
}

RecordPresence ProbeRecord(const std::string& path, std::string* why) {
  // O_NOFOLLOW makes the open fail on a symbolic link, which then counts as no record.
  const int fd = sys::Open(Local(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return RecordPresence::None;
  // A shared lock clashes with the writer's lock but not with another shared one, so two runs that
  // probe at once do not take each other for the holder. Closing the descriptor drops it again.
  const bool unused = sys::LockWhole(fd, F_RDLCK);
  const int error = errno;
  close(fd);
  if (unused) return RecordPresence::Unused;
  // Only a conflicting lock means that a run holds it.
  if (error == EAGAIN || error == EWOULDBLOCK || error == EACCES) return RecordPresence::Held;
  if (why != nullptr) *why = std::strerror(error);
  return RecordPresence::Unknown;
}

bool ReadWholeFile(const std::string& path, std::size_t most, std::string* bytes, std::string* error) {
  const int fd = sys::Open(Local(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    *error = SystemError();
    if (fd >= 0) close(fd);
    return false;
  }
  // Checked before any memory is set aside, so the buffer never exceeds `most` bytes.
  if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > most) {
    *error = S_ISREG(info.st_mode) ? "it is larger than any record" : "it is no regular file";
    close(fd);
    return false;
  }
  bytes->assign(static_cast<std::size_t>(info.st_size), '\0');
  for (std::size_t done = 0; done < bytes->size();) {
    const ssize_t n = sys::Read(fd, &(*bytes)[done], bytes->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes here mean that the file became shorter after fstat gave its size.
    if (n <= 0) {
      *error = n == 0 ? std::string("it ends early") : SystemError();
      close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  return true;
}

bool WriteIntoFile(const std::string& path, std::uint64_t offset, const std::string& bytes,
                   std::string* error) {
  // Without O_CREAT a missing file is a failure, and without O_TRUNC the bytes outside the written
  // range stay as they are.
  const int fd = sys::Open(Local(path).c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  const bool written = fd >= 0 && WriteAll(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) &&
                       sys::Fsync(fd) == 0;
  if (!written) *error = SystemError();
  if (fd >= 0) close(fd);
  return written;
}

bool FlushFileAt(const std::string& path, std::string* error) {
  const int fd = sys::Open(Local(path).c_str(), O_RDONLY | O_CLOEXEC);
  const bool flushed = fd >= 0 && sys::Fsync(fd) == 0;
  if (!flushed) *error = SystemError();
  if (fd >= 0) close(fd);
  return flushed;
}

void PauseAtChangeEvent() {
  // The variable is read once, at the first call. With 3, two calls pass, the third stops the
  // process, and later calls do nothing, as the count stays at 0. Text that is no number counts as
  // 0.
  static const char* const asked = std::getenv("PAK_PAUSE_AT_CHANGE_EVENT");
  static long remaining = asked != nullptr ? std::atol(asked) : 0;
  if (remaining > 0 && --remaining == 0) raise(SIGSTOP);
}

}  // namespace pakcli
