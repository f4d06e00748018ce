// File attributes, times and sizes by path: GetFileAttributesExA, GetFileAttributesA.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>

#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"

using namespace posix_layer;

namespace {

// 100 ns ticks from 1601-01-01 to 1970-01-01, both UTC.
const std::int64_t kUnixEpochInFileTime = 116444736000000000LL;

FILETIME ToFileTime(struct timespec time) {
  std::int64_t ticks = kUnixEpochInFileTime + static_cast<std::int64_t>(time.tv_sec) * 10000000 +
                       time.tv_nsec / 100;
  if (ticks < 0) ticks = 0;  // before 1601: not representable
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xFFFFFFFFu);
  result.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
  return result;
}

struct PathInfo {
  bool directory;
  bool readOnly;
  std::uint64_t size;
  struct timespec created, accessed, written;
};

// stat with the birth time where the file system records one (the creation time of
// Win32); elsewhere the earlier of the change and modification times stands in for it.
bool StatPath(const std::string& path, PathInfo* out) {
  struct statx info;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return false;
  out->directory = S_ISDIR(info.stx_mode);
  out->readOnly = (info.stx_mode & S_IWUSR) == 0;
  out->size = out->directory ? 0 : info.stx_size;
  auto toTimespec = [](const struct statx_timestamp& t) {
    struct timespec result;
    result.tv_sec = static_cast<time_t>(t.tv_sec);
    result.tv_nsec = static_cast<long>(t.tv_nsec);
    return result;
  };
  out->accessed = toTimespec(info.stx_atime);
  out->written = toTimespec(info.stx_mtime);
  if ((info.stx_mask & STATX_BTIME) != 0) {
    out->created = toTimespec(info.stx_btime);
  } else {
    bool changedFirst = info.stx_ctime.tv_sec < info.stx_mtime.tv_sec ||
                        (info.stx_ctime.tv_sec == info.stx_mtime.tv_sec &&
                         info.stx_ctime.tv_nsec < info.stx_mtime.tv_nsec);
    out->created = toTimespec(changedFirst ? info.stx_ctime : info.stx_mtime);
  }
  return true;
}

// As Wine reports a POSIX file: a directory is just that; a file is ready for archiving,
// and read-only as well when its owner may not write it.
DWORD AttributesOf(const PathInfo& info) {
  if (info.directory) return FILE_ATTRIBUTE_DIRECTORY;
  return info.readOnly ? FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_ARCHIVE;
}

}  // namespace

BOOL GetFileAttributesExA(LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (FaultHit(FaultFunction::GetFileAttributesExA)) return FALSE;
  if (level != GetFileExInfoStandard) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (name == nullptr || name[0] == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // A path works while the file is open without sharing: reading attributes needs no open.
  std::string path = NativePath(name);
  PathInfo found;
  if (!StatPath(path, &found)) {
    SetLastErrorFromErrno(Doing::Other, path);
    return FALSE;
  }
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WIN32_FILE_ATTRIBUTE_DATA* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  data->dwFileAttributes = AttributesOf(found);
  data->ftCreationTime = ToFileTime(found.created);
  data->ftLastAccessTime = ToFileTime(found.accessed);
  data->ftLastWriteTime = ToFileTime(found.written);
  data->nFileSizeHigh = static_cast<DWORD>(found.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(found.size & 0xFFFFFFFFu);
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR name) {
  if (FaultHit(FaultFunction::GetFileAttributesA)) return INVALID_FILE_ATTRIBUTES;
  if (name == nullptr || name[0] == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string path = NativePath(name);
  PathInfo found;
  if (!StatPath(path, &found)) {
    SetLastErrorFromErrno(Doing::Other, path);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(found);
}
