// ArchiveHold, HeldFile and the folder flush on Windows. The archive is held
// with a handle that shares nothing, as the plug-in opens it. A temporary
// file is held with a handle that has no access to the data and shares
// reading and writing but not deleting: the plug-in's own open without
// sharing still succeeds, while DeleteFileA in another run fails with a
// sharing violation. Windows closes both when the run ends, however it ends.
#include "platform/platform.h"

#include <string>
#include <vector>

#include "tools/system/held_file.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

std::string SystemError() { return "error " + std::to_string(GetLastError()); }

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A handle that writes the file's data, beside the hold.
HANDLE OpenForWriting(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Step ArchiveHold::Take(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return Step::Failed(GetLastError() == ERROR_SHARING_VIOLATION ? "another program has it open"
                                                                  : SystemError());
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return Step::Done();
}

void ArchiveHold::Release() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
  handle_ = -1;
}

Step ArchiveHold::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const {
  char* out = static_cast<char*>(buffer);
  for (std::size_t done = 0; done < length;) {
    const std::uint64_t at = offset + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const std::size_t most = length - done;
    const DWORD ask = most > (1u << 30) ? (1u << 30) : static_cast<DWORD>(most);
    DWORD read = 0;
    if (!ReadFile(AsHandle(handle_), out + done, ask, &read, &where) || read == 0)
      return Step::Failed(read == 0 && GetLastError() == ERROR_HANDLE_EOF ? "the file ends early" : SystemError());
    done += read;
  }
  return Step::Done();
}

void HeldFile::Release() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
  handle_ = -1;
}

Step HeldFile::Create(const std::string& path, const std::string&) {
  HANDLE made = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) return Step::Failed(SystemError());
  // The hold is taken before the handle that made the file goes.
  HANDLE hold = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const std::string why = hold == INVALID_HANDLE_VALUE ? SystemError() : std::string();
  CloseHandle(made);
  if (hold == INVALID_HANDLE_VALUE) {
    DeleteFileA(path.c_str());
    return Step::Failed(why);
  }
  handle_ = reinterpret_cast<std::intptr_t>(hold);
  path_ = path;
  return Step::Done();
}

Step HeldFile::CopyFrom(const ArchiveHold& archive) {
  HANDLE in = AsHandle(archive.handle());
  HANDLE out = OpenForWriting(path_);
  if (out == INVALID_HANDLE_VALUE) return Step::Failed(SystemError());
  Step result = Step::Failed();
  std::vector<char> buffer(1 << 20);
  for (;;) {
    if (InterruptPending()) {
      result = Step::Stopped();
      break;
    }
    DWORD read = 0, written = 0;
    if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
      result = Step::Failed(SystemError());
      break;
    }
    if (read == 0) {
      result = Step::Done();
      break;
    }
    if (!WriteFile(out, buffer.data(), read, &written, nullptr) || written != read) {
      result = Step::Failed(SystemError());
      break;
    }
  }
  CloseHandle(out);
  return result;
}

Step HeldFile::Flush() {
  HANDLE file = OpenForWriting(path_);
  const Step flushed =
      file != INVALID_HANDLE_VALUE && FlushFileBuffers(file) ? Step::Done() : Step::Failed(SystemError());
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return flushed;
}

Step HeldFile::ReplaceAndRelease(const std::string& target, ArchiveHold* archive) {
  // The rename needs both files without handles that keep deleting out. In
  // the moment between, another program may open the archive; the rename
  // then fails and the archive stays as that program leaves it.
  Release();
  if (archive != nullptr) archive->Release();
  // The copy takes on the archive's attributes (hidden, system, ...); a
  // read-only archive never gets here.
  const DWORD attributes = archive != nullptr ? GetFileAttributesA(target.c_str()) : INVALID_FILE_ATTRIBUTES;
  const DWORD replace = archive != nullptr ? MOVEFILE_REPLACE_EXISTING : 0;
  if (!MoveFileExA(path_.c_str(), target.c_str(), replace | MOVEFILE_WRITE_THROUGH))
    return Step::Failed(SystemError());
  if (attributes != INVALID_FILE_ATTRIBUTES && attributes != GetFileAttributesA(target.c_str()))
    SetFileAttributesA(target.c_str(), attributes);
  return Step::Done();
}

void HeldFile::RemoveAndRelease() {
  Release();
  if (!path_.empty()) DeleteFileA(path_.c_str());
  path_.clear();
}

// A folder cannot be flushed by an ordinary program on Windows; the rename
// with MOVEFILE_WRITE_THROUGH is on disk when it returns.
Step FlushFolder(const std::string&) { return Step::Done(); }

bool RemoveIfUnused(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

std::vector<std::string> FileNamesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // The pattern also matches short 8.3 names; only the long name counts.
    if (std::string(found.cFileName).compare(0, prefix.size(), prefix) == 0)
      names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

}  // namespace pakcli
