// ReadOnlyFile on Windows: a handle that shares reading and writing, read at
// an offset.
#include "platform/platform.h"

#include <string>

#include "hostlib/path_forms.h"
#include "tools/system/failure_reasons.h"
#include "tools/system/read_only_file.h"

namespace pakcli {

namespace {

// Opens a file by its wide path and reads ranges of it, with the position passed in OVERLAPPED, so
// that no read depends on where the last one stopped. Open closes an earlier handle first and
// stores the new one only after the checks have passed; ReadAt works on that handle. Failures
// leave their words in error_.
std::string SystemError() { return SystemErrorText(GetLastError()); }

}  // namespace

bool ReadOnlyFile::Open(const std::string& path) {
  Close();
  HANDLE file = CreateFileW(LocalPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = SystemError();
    return false;
  }
  LARGE_INTEGER size;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      !GetFileSizeEx(file, &size)) {
    error_ = "it is no file";
    CloseHandle(file);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

void ReadOnlyFile::Close() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

bool ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) {
  char* out = static_cast<char*>(buffer);
  for (std::size_t done = 0; done < length;) {
    OVERLAPPED at{};
    // The position goes in as two halves: 0x140000000 gives Offset 0x40000000 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>((offset + done) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    // ReadFile counts in a DWORD, so a long range goes in pieces: 2.5 GiB is asked for as 1, 1 and
    // 0.5 GiB.
    const DWORD asked = length - done > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length - done);
    DWORD read = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), out + done, asked, &read, &at)) {
      // With a position in OVERLAPPED, a read that starts at the end of the file fails with this
      // code instead of returning zero bytes.
      error_ = GetLastError() == ERROR_HANDLE_EOF ? std::string("the file ends early") : SystemError();
      return false;
    }
    if (read == 0) {
      error_ = "the file ends early";
      return false;
    }
    done += read;
  }
  return true;
}

}  // namespace pakcli
