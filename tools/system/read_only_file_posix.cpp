// ReadOnlyFile on POSIX systems, through the switch of system calls.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostlib/path_forms.h"
#include "tools/system/read_only_file.h"
#include "tools/system/system_calls_posix.h"

namespace pakcli {

// Open keeps a descriptor only for a regular file and notes its size at that moment; ReadAt passes
// its own offset with each read, so ranges may be read in any order. Open closes an earlier file
// first, so one object can serve several files in turn. A failure leaves its reason in error_,
// which a later success does not clear.
bool ReadOnlyFile::Open(const std::string& path) {
  Close();
  const int fd = sys::Open(LocalPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  struct ::stat info;
  const bool looked = fstat(fd, &info) == 0;
  if (!looked || !S_ISREG(info.st_mode)) {
    error_ = !looked ? std::strerror(errno) : S_ISDIR(info.st_mode) ? "it is a folder" : "it is no file";
    close(fd);
    return false;
  }
  handle_ = fd;
  size_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

void ReadOnlyFile::Close() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
}

bool ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) {
  char* out = static_cast<char*>(buffer);
  for (std::size_t done = 0; done < length;) {
    const ssize_t n = sys::Read(static_cast<int>(handle_), out + done, length - done, static_cast<off_t>(offset + done));
    // A signal came before anything was read, so the same range is asked for again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n == 0 ? "the file ends early" : std::strerror(errno);
      return false;
    }
    // A short read is carried on: 60 of 100 bytes leave 40 to ask for at offset + 60.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace pakcli
