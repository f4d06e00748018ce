// Opening, reading, writing, seeking and sizing files through HANDLEs.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"

using namespace posix_layer;

namespace {

// Opens `path` for the disposition; on success tells whether the file existed before.
int OpenForDisposition(const std::string& path, int flags, DWORD disposition, bool* existed) {
  *existed = false;
  switch (disposition) {
    case CREATE_NEW:
      return open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    case OPEN_EXISTING:
      *existed = true;
      return open(path.c_str(), flags);
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
      // Open first and create only when missing, so that we know which it was, and so that
      // a file someone else holds is not truncated before the sharing check.
      for (;;) {
        int fd = open(path.c_str(), flags);
        if (fd >= 0 || errno != ENOENT) {
          *existed = fd >= 0;
          return fd;
        }
        fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
      }
    default:
      errno = EINVAL;
      return -1;
  }
}

// CREATE_ALWAYS empties an existing file also when the handle has no write access.
bool Truncate(int fd, const std::string& path, bool canWrite) {
  if (canWrite) return ftruncate(fd, 0) == 0;
  int writer = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (writer < 0) return false;
  bool done = ftruncate(writer, 0) == 0;
  close(writer);
  return done;
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD disposition, DWORD, HANDLE) {
  if (FaultHit(FaultFunction::CreateFileA)) return INVALID_HANDLE_VALUE;
  if (name == nullptr || name[0] == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (disposition < CREATE_NEW || disposition > OPEN_ALWAYS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = NativePath(name);
  bool canRead = (access & GENERIC_READ) != 0;
  bool canWrite = (access & GENERIC_WRITE) != 0;
  int flags = (canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY) | O_CLOEXEC | O_NOCTTY;

  bool existed = false;
  int fd = OpenForDisposition(path, flags, disposition, &existed);
  if (fd < 0) {
    SetLastErrorFromErrno(Doing::CreateFile, path);
    return INVALID_HANDLE_VALUE;
  }
  bool created = !existed;
  struct stat info;
  DWORD failure = ERROR_SUCCESS;
  if (fstat(fd, &info) != 0) {
    failure = Win32Error(errno, Doing::CreateFile, path);
  } else if (S_ISDIR(info.st_mode)) {
    failure = ERROR_ACCESS_DENIED;  // Win32 opens no directory without backup semantics
  } else if (SharingConflict(info.st_dev, info.st_ino, canRead, canWrite, shareMode)) {
    failure = ERROR_SHARING_VIOLATION;  // another handle of this process
  } else if ((canRead || canWrite) &&
             flock(fd, (shareMode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    failure = errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION  // another process
                                   : Win32Error(errno, Doing::CreateFile, path);
  } else if (disposition == CREATE_ALWAYS && existed && !Truncate(fd, path, canWrite)) {
    failure = Win32Error(errno, Doing::CreateFile, path);
  }
  if (failure != ERROR_SUCCESS) {
    close(fd);
    if (created) unlink(path.c_str());  // a failed open leaves nothing behind
    SetLastError(failure);
    return INVALID_HANDLE_VALUE;
  }

  OpenFile* file = new OpenFile;
  file->fd = fd;
  file->device = info.st_dev;
  file->inode = info.st_ino;
  file->canRead = canRead;
  file->canWrite = canWrite;
  file->shareMode = shareMode;
  file->locked = canRead || canWrite;
  RegisterFile(file);
  // Win32 reports whether OPEN_ALWAYS and CREATE_ALWAYS found the file, and clears the
  // last error on every other success.
  bool reportExisting = existed && (disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS);
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return file;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED) {
  if (read != nullptr) *read = 0;
  if (FaultHit(FaultFunction::ReadFile)) return FALSE;
  OpenFile* file = FindFile(handle);
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!file->canRead) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  char* at = static_cast<char*>(buffer);
  DWORD done = 0;
  while (done < toRead) {
    ssize_t n = ::read(file->fd, at + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (read != nullptr) *read = done;
      SetLastErrorFromErrno(Doing::Read);
      return FALSE;
    }
    if (n == 0) break;  // end of file: a short read, and still a success
    done += static_cast<DWORD>(n);
  }
  if (read != nullptr) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED) {
  if (written != nullptr) *written = 0;
  if (FaultHit(FaultFunction::WriteFile)) return FALSE;
  OpenFile* file = FindFile(handle);
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!file->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const char* from = static_cast<const char*>(buffer);
  DWORD done = 0;
  while (done < toWrite) {
    ssize_t n = ::write(file->fd, from + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      if (written != nullptr) *written = done;
      SetLastErrorFromErrno(Doing::Write);
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
  if (FaultHit(FaultFunction::SetFilePointer)) return INVALID_SET_FILE_POINTER;
  OpenFile* file = FindFile(handle);
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the distance is a signed 32-bit value; with one, the two make a
  // signed 64-bit value.
  std::int64_t move = distance;
  if (distanceHigh != nullptr) {
    move = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
                                     static_cast<std::uint32_t>(distance));
  }
  std::int64_t base = 0;
  if (method == FILE_CURRENT) {
    off_t current = lseek(file->fd, 0, SEEK_CUR);
    if (current < 0) {
      SetLastErrorFromErrno(Doing::Other);
      return INVALID_SET_FILE_POINTER;
    }
    base = current;
  } else if (method == FILE_END) {
    struct stat info;
    if (fstat(file->fd, &info) != 0) {
      SetLastErrorFromErrno(Doing::Other);
      return INVALID_SET_FILE_POINTER;
    }
    base = info.st_size;
  } else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (move > 0 && base > INT64_MAX - move) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  std::int64_t target = base + move;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  if (lseek(file->fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    SetLastErrorFromErrno(Doing::Other);
    return INVALID_SET_FILE_POINTER;
  }
  DWORD low = static_cast<DWORD>(static_cast<std::uint64_t>(target) & 0xFFFFFFFFu);
  if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
  // A position whose low part is 0xFFFFFFFF reads like a failure: Win32 then clears the
  // last error so that callers can tell; other successes leave it alone (measured on Wine).
  if (low == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
  return low;
}

BOOL SetEndOfFile(HANDLE handle) {
  if (FaultHit(FaultFunction::SetEndOfFile)) return FALSE;
  OpenFile* file = FindFile(handle);
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!file->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  off_t position = lseek(file->fd, 0, SEEK_CUR);
  struct stat info;
  if (position < 0 || fstat(file->fd, &info) != 0) {
    SetLastErrorFromErrno(Doing::Other);
    return FALSE;
  }
  // A mapping fixes the file's size from below: shrinking fails while one exists (its
  // handle or any of its views), growing does not.
  if (position < info.st_size && FileHasMapping(file->device, file->inode)) {
    SetLastError(ERROR_USER_MAPPED_FILE);
    return FALSE;
  }
  // Growing takes the disk space at once, as Windows does for a file that is
  // not sparse: a full disk fails here, before anything is written, and never
  // later at a store into a mapped view. A file system that cannot reserve
  // space only grows the file. The fuzz build grows files sparsely: there an
  // archive grown to 2 GiB costs neither memory nor seconds per input, and a
  // full disk comes from the input's fault plan.
#ifndef PAK_POSIX_SPARSE_GROWTH
  if (position > info.st_size) {
    const off_t grown = position - info.st_size;
    int reserved;
    do {
      reserved = fallocate(file->fd, 0, info.st_size, grown);
    } while (reserved != 0 && errno == EINTR);
    if (reserved == 0) return TRUE;
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
      const int error = errno;
      const int ignored = ftruncate(file->fd, info.st_size);  // what a partial reservation grew
      (void)ignored;
      errno = error;
      SetLastErrorFromErrno(Doing::Write);
      return FALSE;
    }
  }
#endif
  if (ftruncate(file->fd, position) != 0) {
    SetLastErrorFromErrno(Doing::Write);
    return FALSE;
  }
  return TRUE;
}
