// The switch of the console host's POSIX system calls: each call counts under its name
// and fails as PAK_SYSTEM_FAULT asks; unarmed, every call goes straight to the system.
#include "tools/system/system_calls_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pakcli::sys {

namespace {

// The armed fault and its progress. `seen` counts up for the life of the process and is never
// reset.
struct Arming {
  std::string call;  // empty: disarmed
  unsigned long nth = 0;
  int error = 0;
  bool persist = false;
  unsigned long seen = 0;  // calls of `call` so far
};

// Parses CALL:N:ERRNO[:persist]: "rename:2:5" gives call "rename", nth 2, error 5. Text with fewer
// than two colons leaves the switch disarmed.
Arming ReadArming() {
  Arming arming;
  const char* asked = std::getenv("PAK_SYSTEM_FAULT");
  if (asked == nullptr) return arming;
  const std::string text = asked;
  // Without a colon, `first + 1` wraps to 0 and the second search finds none either, so the check
  // below catches both.
  const std::size_t first = text.find(':'), second = text.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos) return arming;
  arming.call = text.substr(0, first);
  arming.nth = std::strtoul(text.c_str() + first + 1, nullptr, 10);
  arming.error = std::atoi(text.c_str() + second + 1);
  arming.persist = text.find(":persist", second) != std::string::npos;
  // The conversions give 0 for text that is no number, so an errno written as a name disarms the
  // switch too.
  if (arming.nth == 0 || arming.error == 0) arming.call.clear();
  return arming;
}

// Calls the system directly: through the switch, a report would itself count and could fail.
void Report(const char* call, unsigned long nth) {
  const char* path = std::getenv("PAK_SYSTEM_FAULT_REPORT");
  if (path == nullptr) return;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  char line[64];
  const int length = std::snprintf(line, sizeof line, "%s %lu\n", call, nth);
  const ssize_t written = ::write(fd, line, static_cast<std::size_t>(length));
  (void)written;
  ::close(fd);
}

// True when this call of `call` is to fail; errno is then set.
bool Fails(const char* call) {
  // The environment is read once, at the first switched call; changing the variable later has no
  // effect.
  static Arming arming = ReadArming();
  if (arming.call.empty() || arming.call != call) return false;
  ++arming.seen;
  // With nth 2, call 1 passes, call 2 fails, and call 3 passes unless `persist` is set.
  if (arming.seen < arming.nth || (arming.seen > arming.nth && !arming.persist)) return false;
  Report(call, arming.seen);
  // Set after Report, whose own calls may change errno.
  errno = arming.error;
  return true;
}

}  // namespace

int Open(const char* path, int flags, mode_t mode) {
  return Fails("open") ? -1 : ::open(path, flags, mode);
}

ssize_t Read(int fd, void* buffer, size_t length, off_t offset) {
  return Fails("read") ? -1 : ::pread(fd, buffer, length, offset);
}

ssize_t Write(int fd, const void* buffer, size_t length) {
  return Fails("write") ? -1 : ::write(fd, buffer, length);
}

// Shares the "write" count with Write: under "write:2:5", one Write followed by one WriteAt fails
// the WriteAt.
ssize_t WriteAt(int fd, const void* buffer, size_t length, off_t offset) {
  return Fails("write") ? -1 : ::pwrite(fd, buffer, length, offset);
}

// The null output offset makes the copy land at `out`'s own file position and advance it.
ssize_t CopyRange(int in, loff_t* from, int out, size_t length) {
  return Fails("copy") ? -1 : ::copy_file_range(in, from, out, nullptr, length, 0);
}

int Truncate(int fd, off_t length) { return Fails("truncate") ? -1 : ::ftruncate(fd, length); }

int Flock(int fd, int operation) { return Fails("lock") ? -1 : ::flock(fd, operation); }

int LockRange(int fd, struct ::flock* lock) {
  return Fails("lock") ? -1 : ::fcntl(fd, F_OFD_SETLK, lock);
}

// The zeroed start and length cover the file from its first byte to its end, however far it grows.
// False means a conflicting lock or any other failure; errno tells which.
bool LockWhole(int fd, short type) {
  struct ::flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return LockRange(fd, &lock) == 0;
}

int Fsync(int fd) { return Fails("fsync") ? -1 : ::fsync(fd); }

int Rename(const char* from, const char* to) { return Fails("rename") ? -1 : ::rename(from, to); }

// An existing `to` makes this fail with EEXIST, where Rename would replace it.
int RenameNoReplace(const char* from, const char* to) {
  return Fails("rename") ? -1 : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// `from` keeps its name after success, so a move needs an Unlink as well.
int Link(const char* from, const char* to) { return Fails("rename") ? -1 : ::link(from, to); }

int Unlink(const char* path) { return Fails("unlink") ? -1 : ::unlink(path); }

int MakeDirectory(const char* path, mode_t mode) { return Fails("mkdir") ? -1 : ::mkdir(path, mode); }

int RemoveDirectory(const char* path) { return Fails("rmdir") ? -1 : ::rmdir(path); }

int Stat(const char* path, struct ::stat* info) { return Fails("stat") ? -1 : ::stat(path, info); }

int LinkStat(const char* path, struct ::stat* info) { return Fails("stat") ? -1 : ::lstat(path, info); }

}  // namespace pakcli::sys
