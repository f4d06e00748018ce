// The system's part of the change record beside an archive: which file an
// archive is, the system's boot, and the record file itself, held by the run
// that writes it so that other runs can tell a change under way from one
// that was cut off. Paths are in the ANSI code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pakcli {

// Which file stands at a path, and how it was when looked at.
struct FileIdentity {
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // last write, nanoseconds since 1970
  std::uint64_t volume = 0;   // the device or volume
  std::uint64_t file = 0;     // the file on it
  // When the file was made, nanoseconds since 1970; 0 where the system does
  // not say. A file made anew may get the number of one removed before it.
  std::int64_t born = 0;
};

// False when nothing can be found at `path`.
bool IdentityOf(const std::string& path, FileIdentity* identity);
// The same file, by volume and file number.
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.file == b.file && (a.born == 0 || b.born == 0 || a.born == b.born);
}

// What tells this start of the system from any other; empty when unknown.
std::string BootIdentity();
std::uint32_t ThisProcess();

// A record file made and held by this run; the file stays when the object
// goes, and the hold with it.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile() { Release(); }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Makes `path` with `bytes` as its contents and holds it; a file of that
  // name that no run holds is replaced. False, with error(), when it cannot.
  bool Create(const std::string& path, const std::string& bytes);
  // Writes `bytes` at `offset` of the held file.
  bool WriteAt(std::uint64_t offset, const std::string& bytes);
  // Writes the file through to the disk.
  bool Flush();
  // Removes the file and releases the hold; false when it could not be removed.
  bool RemoveAndRelease();
  bool held() const { return handle_ != -1; }
  const std::string& error() const { return error_; }
  // The last failure was the folder's refusal of a new file: no room on the
  // disk (or in the user's quota), or no permission to write in it.
  bool folderRefused() const { return folderRefused_; }

 private:
  void Release();

  std::intptr_t handle_ = -1;
  std::string path_;
  std::string error_;
  bool folderRefused_ = false;
};

// Unknown: the record is there, but the system did not answer whether a
// run holds it.
enum class RecordPresence { None, Held, Unused, Unknown };
// Whether a record file is at `path`, and whether a run holds it; for
// Unknown, *why says what the system answered.
RecordPresence ProbeRecord(const std::string& path, std::string* why = nullptr);
// The whole file at `path`, at most `most` bytes (else false); false with
// *error telling why when it cannot be read.
bool ReadWholeFile(const std::string& path, std::size_t most, std::string* bytes, std::string* error);

// Writes `bytes` at `offset` of the existing file at `path` and then the
// whole file through to the disk; false with *error telling why.
bool WriteIntoFile(const std::string& path, std::uint64_t offset, const std::string& bytes,
                   std::string* error);
// Writes the file at `path` through to the disk.
bool FlushFileAt(const std::string& path, std::string* error);

// For the tests that kill pak at a given moment of a change: with
// PAK_PAUSE_AT_CHANGE_EVENT=N in the environment, pak stops itself (SIGSTOP)
// at the Nth progress event of a change, once its record is current. Does
// nothing otherwise, and nothing on Windows.
void PauseAtChangeEvent();

}  // namespace pakcli
