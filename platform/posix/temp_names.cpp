// Unique temporary file names: GetTempFileNameA.
#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"

using namespace posix_layer;

namespace {

// Where Win32 starts looking for a free number: from the milliseconds since boot.
unsigned StartNumber() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  unsigned number = static_cast<unsigned>(now.tv_sec * 1000 + now.tv_nsec / 1000000) & 0xFFFFu;
  return number == 0 ? 1 : number;
}

// <path>\<up to 3 characters of prefix><number in upper-case hex>.TMP, with no second
// separator when the path already ends in one.
std::string TempName(const std::string& path, LPCSTR prefix, unsigned number) {
  std::string name = path;
  if (name.back() != '\\' && name.back() != '/') name += '\\';
  if (prefix != nullptr) name.append(prefix, strnlen(prefix, 3));
  char digits[16];
  std::snprintf(digits, sizeof digits, "%X.TMP", number);
  return name + digits;
}

bool Fits(const std::string& name) {
  if (name.size() < MAX_PATH) return true;
  SetLastError(ERROR_BUFFER_OVERFLOW);
  return false;
}

}  // namespace

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempName) {
  if (FaultHit(FaultFunction::GetTempFileNameA)) return 0;
  if (path == nullptr || tempName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (path[0] == '\0') {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  std::string directory(path);
  // Only the low 16 bits of a given number count; when they are 0 a number is picked.
  unsigned number = unique & 0xFFFFu;
  if (number != 0) {
    std::string name = TempName(directory, prefix, number);
    if (!Fits(name)) return 0;
    std::memcpy(tempName, name.c_str(), name.size() + 1);
    return number;
  }

  unsigned start = StartNumber();
  number = start;
  do {
    std::string name = TempName(directory, prefix, number);
    if (!Fits(name)) return 0;
    std::string native = NativePath(name.c_str());
    int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      close(fd);
      std::memcpy(tempName, name.c_str(), name.size() + 1);
      SetLastError(ERROR_SUCCESS);
      return number;
    }
    if (errno != EEXIST) {
      // A missing directory (or a file in its place) is ERROR_DIRECTORY in Win32.
      SetLastError(errno == ENOENT || errno == ENOTDIR
                       ? ERROR_DIRECTORY
                       : Win32Error(errno, Doing::CreateFile, native));
      return 0;
    }
    number = number == 0xFFFFu ? 1 : number + 1;
  } while (number != start);
  SetLastError(ERROR_FILE_EXISTS);  // all 65535 names are taken
  return 0;
}
