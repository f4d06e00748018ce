// The record file on Windows: held by a handle that writes it and shares only
// reading, which Windows closes when the run ends, however it ends; a run
// that opens it without sharing writing learns whether another holds it.
#include "platform/platform.h"

#include <ctime>
#include <string>

#include "tools/system/failure_reasons.h"
#include "tools/system/record_file.h"

namespace pakcli {

namespace {

// Makes a record and holds it through a handle whose share mode serves as the lock. Create fills a
// temporary file and renames it through the same handle, which WriteAt and Flush then use;
// RemoveAndRelease closes it and deletes the file by name. ProbeRecord learns the state from
// whether its own open clashes with that handle. Reasons for failure come from GetLastError, so
// they are read before handles are closed or files deleted.
std::string SystemError() { return SystemErrorText(GetLastError()); }
bool FolderRefused(DWORD error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL || error == ERROR_ACCESS_DENIED;
}
HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Writes everything in one call at the given position, wherever the file pointer stands; a short
// write counts as a failure. Position 0x100000010 is passed as Offset 0x10 and OffsetHigh 1.
bool WriteAll(HANDLE file, const std::string& bytes, std::uint64_t at) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD written = 0;
  return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &where) &&
         written == bytes.size();
}

}  // namespace

bool IdentityOf(const std::string& path, FileIdentity* identity) {
  // Access 0 asks for attributes only, so the open succeeds even while another program holds the
  // file without sharing. FILE_FLAG_BACKUP_SEMANTICS lets it open a folder too.
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!known) return false;
  // The high half counts in steps of 4 GiB: high 1 and low 5 make 4294967301 bytes.
  identity->size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  const std::uint64_t ticks = std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32 |
                              info.ftLastWriteTime.dwLowDateTime;
  // From 100 ns steps since 1601 to nanoseconds since 1970.
  identity->modified = (static_cast<std::int64_t>(ticks) - 116444736000000000LL) * 100;
  identity->volume = info.dwVolumeSerialNumber;
  identity->file = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  const std::uint64_t made = std::uint64_t{info.ftCreationTime.dwHighDateTime} << 32 |
                             info.ftCreationTime.dwLowDateTime;
  // A creation time of 0 means that none is known, and it stays 0 so that SameFile leaves it out.
  // Otherwise 116444736010000000 steps, one second into 1970, become 1000000000 nanoseconds.
  identity->born = made == 0 ? 0 : (static_cast<std::int64_t>(made) - 116444736000000000LL) * 100;
  return true;
}

std::string BootIdentity() {
  // The moment the system started, to the minute: the tick count is read a
  // little after the clock, so seconds would differ between two runs.
  const std::uint64_t up = GetTickCount64() / 1000;
  const std::int64_t boot = static_cast<std::int64_t>(std::time(nullptr)) - static_cast<std::int64_t>(up);
  // Adding 30 rounds to the nearest minute: starts worked out as 1000 and 1001 seconds both give
  // 17.
  return "boot " + std::to_string((boot + 30) / 60);
}

std::uint32_t ThisProcess() { return GetCurrentProcessId(); }

void RecordFile::Release() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
  handle_ = -1;
}

bool RecordFile::Create(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  // The rename through this handle needs DELETE access. FILE_SHARE_READ alone keeps others from
  // opening the file to write or delete it, and CREATE_ALWAYS empties one left over from an
  // earlier run.
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    folderRefused_ = FolderRefused(GetLastError());
    error_ = SystemError();
    return false;
  }
  // The contents are flushed before the rename, so the record's name never stands for data that is
  // not yet on disk.
  if (!WriteAll(file, bytes, 0) || !FlushFileBuffers(file)) {
    folderRefused_ = FolderRefused(GetLastError());
    error_ = SystemError();
    CloseHandle(file);
    DeleteFileA(temporary.c_str());
    return false;
  }
  // Renamed through the open handle, so that the hold is never let go.
  const std::size_t size = sizeof(FILE_RENAME_INFO) + path.size() * sizeof(WCHAR);
  // The ANSI path gives at most one wide character per byte, so a path of 20 bytes needs no more
  // than the 40 bytes added to the structure. The zero fill also ends the name.
  std::string block(size, '\0');
  FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(&block[0]);
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  const int wide = MultiByteToWideChar(CP_ACP, 0, path.c_str(), static_cast<int>(path.size()),
                                       rename->FileName, static_cast<int>(path.size()));
  // This length is in bytes, not characters: 20 characters give 40.
  rename->FileNameLength = static_cast<DWORD>(wide * sizeof(WCHAR));
  // An empty path converts to no characters and ends here as a failure, with the temporary file
  // removed.
  if (wide <= 0 || !SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(size))) {
    error_ = SystemError();
    CloseHandle(file);
    DeleteFileA(temporary.c_str());
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  path_ = path;
  return true;
}

bool RecordFile::WriteAt(std::uint64_t offset, const std::string& bytes) {
  if (WriteAll(AsHandle(handle_), bytes, offset)) return true;
  error_ = SystemError();
  return false;
}

bool RecordFile::Flush() {
  if (FlushFileBuffers(AsHandle(handle_))) return true;
  error_ = SystemError();
  return false;
}

bool RecordFile::RemoveAndRelease() {
  // The hold does not share deleting, so DeleteFileA would fail while this handle is open. The
  // hold is therefore gone even when the removal fails.
  Release();
  // An empty path_ means that no record was ever created through this object, so there is nothing
  // to remove.
  if (path_.empty() || DeleteFileA(path_.c_str())) return true;
  error_ = SystemError();
  return false;
}

RecordPresence ProbeRecord(const std::string& path, std::string*) {
  // This open does not share writing, so it clashes with the write access of a run that holds the
  // record. Two probes at once do not clash, as both only read and share reading. Unknown is never
  // returned here, and the caller's text for it stays untouched.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return RecordPresence::Unused;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION ? RecordPresence::Held : RecordPresence::None;
}

bool ReadWholeFile(const std::string& path, std::size_t most, std::string* bytes, std::string* error) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = SystemError();
    return false;
  }
  LARGE_INTEGER size;
  // The size is checked before the buffer is made, so no more than `most` bytes are ever set
  // aside.
  if (!GetFileSizeEx(file, &size) || static_cast<std::uint64_t>(size.QuadPart) > most) {
    *error = "it is larger than any record";
    CloseHandle(file);
    return false;
  }
  bytes->assign(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // An empty file is whole without a read; otherwise one read must bring every byte.
  const bool whole = bytes->empty() ||
                     (ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) &&
                      read == bytes->size());
  if (!whole) *error = SystemError();
  CloseHandle(file);
  return whole;
}

bool WriteIntoFile(const std::string& path, std::uint64_t offset, const std::string& bytes,
                   std::string* error) {
  // Only reading is shared, so this fails while a run holds the record with its writing handle.
  // OPEN_EXISTING neither makes a missing file nor cuts an existing one.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool written = file != INVALID_HANDLE_VALUE && WriteAll(file, bytes, offset) && FlushFileBuffers(file);
  if (!written) *error = SystemError();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return written;
}

bool FlushFileAt(const std::string& path, std::string* error) {
  // FlushFileBuffers needs a handle with write access, though nothing is written through it here.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool flushed = file != INVALID_HANDLE_VALUE && FlushFileBuffers(file);
  if (!flushed) *error = SystemError();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return flushed;
}

void PauseAtChangeEvent() {}

}  // namespace pakcli
