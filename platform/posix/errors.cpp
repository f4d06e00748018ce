// The last error, and how errno values become Win32 error codes.
#include <errno.h>
#include <sys/stat.h>

#include "platform/posix/layer.h"

namespace {

// One process-wide value: the plug-in runs on one thread (the host's).
DWORD lastError = ERROR_SUCCESS;

bool ParentDirectoryExists(const std::string& path) {
  std::string::size_type end = path.find_last_not_of('/');
  if (end == std::string::npos) return true;  // the root
  std::string::size_type slash = path.rfind('/', end);
  if (slash == std::string::npos) return true;  // relative to the current directory
  std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
  struct stat info;
  return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }

namespace posix_layer {

DWORD Win32Error(int error, Doing doing, const std::string& path) {
  switch (error) {
    case ENOENT:
      // Creating a directory can only miss its parent; elsewhere a missing parent makes
      // the whole path missing, as Win32 reports it.
      if (doing == Doing::CreateDirectory) return ERROR_PATH_NOT_FOUND;
      return ParentDirectoryExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return doing == Doing::CreateDirectory ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP:
      return ERROR_INVALID_NAME;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
      return ERROR_SHARING_VIOLATION;
    case EIO:
      if (doing == Doing::Read) return ERROR_READ_FAULT;
      if (doing == Doing::Write) return ERROR_WRITE_FAULT;
      return ERROR_GEN_FAILURE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

void SetLastErrorFromErrno(Doing doing, const std::string& path) {
  SetLastError(Win32Error(errno, doing, path));
}

}  // namespace posix_layer
