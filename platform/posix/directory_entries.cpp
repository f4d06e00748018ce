// Removing files, making and removing directories: DeleteFileA, CreateDirectoryA, RemoveDirectoryA.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"

using namespace posix_layer;

namespace {

// True when someone holds the file open with read or write access: every such open of our
// layer, in any process, holds a flock. Win32 refuses to delete it (no FILE_SHARE_DELETE
// is ever granted here).
bool FileIsOpen(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;  // unreadable for us: nobody's lock can be seen; let unlink decide
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

bool BadName(LPCSTR name) {
  if (name != nullptr && name[0] != '\0') return false;
  SetLastError(ERROR_PATH_NOT_FOUND);
  return true;
}

}  // namespace

BOOL DeleteFileA(LPCSTR name) {
  if (FaultHit(FaultFunction::DeleteFileA)) return FALSE;
  if (BadName(name)) return FALSE;
  std::string path = NativePath(name);
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    SetLastErrorFromErrno(Doing::Other, path);
    return FALSE;
  }
  if (S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Win32 deletes no read-only file; GetFileAttributesA reports one without the owner's
  // write permission as read-only.
  if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (S_ISREG(info.st_mode) && FileIsOpen(path)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) {
    SetLastErrorFromErrno(Doing::Other, path);
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES) {
  if (FaultHit(FaultFunction::CreateDirectoryA)) return FALSE;
  if (BadName(name)) return FALSE;
  std::string path = NativePath(name);
  if (mkdir(path.c_str(), 0777) != 0) {
    SetLastErrorFromErrno(Doing::CreateDirectory, path);
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR name) {
  if (FaultHit(FaultFunction::RemoveDirectoryA)) return FALSE;
  if (BadName(name)) return FALSE;
  std::string path = NativePath(name);
  if (rmdir(path.c_str()) != 0) {
    int error = errno;
    struct stat info;
    if (error == ENOTDIR && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
      SetLastError(ERROR_DIRECTORY);  // the name is a file
    } else if (error == EEXIST) {
      SetLastError(ERROR_DIR_NOT_EMPTY);
    } else {
      SetLastError(Win32Error(error, Doing::RemoveDirectory, path));
    }
    return FALSE;
  }
  return TRUE;
}
