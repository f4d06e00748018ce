// A file that pak reads without holding it: an archive for the console
// host's own readers, and a file that add --update compares with its entry.
// Natively its calls go through the switch of system calls. Paths are in the
// ANSI code page, as every name the console host keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pakcli {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile() { Close(); }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens the file at `path`; false, with error(), when it is no file or
  // cannot be opened.
  bool Open(const std::string& path);
  void Close();
  // Its size when it was opened.
  std::uint64_t size() const { return size_; }
  // Reads `length` bytes at `offset`; false, with error(), when a read fails
  // or the file ends first.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length);
  // Why the last Open or ReadAt failed, in the system's words.
  const std::string& error() const { return error_; }

 private:
  std::intptr_t handle_ = -1;  // the system's handle, -1 when none
  std::uint64_t size_ = 0;
  std::string error_;
};

}  // namespace pakcli
