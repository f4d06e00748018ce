// ArchiveHold, HeldFile and the folder flush on Windows. The archive is held
// with a handle that shares nothing, as the plug-in opens it. A temporary
// file is held with a handle that has no access to the data and shares
// reading and writing but not deleting: the plug-in's own open without
// sharing still succeeds, while DeleteFileA in another run fails with a
// sharing violation. Windows closes both when the run ends, however it ends.
#include "platform/platform.h"

#include <string>
#include <vector>

#include "hostlib/path_forms.h"
#include "tools/system/failure_reasons.h"
#include "tools/system/held_file.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

std::string SystemError() { return SystemErrorText(GetLastError()); }

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Why ReplaceFileW did not put the copy in the archive's place. With a
// backup name, each of these leaves the archive under its own name, but the
// last, which the caller mends.
std::string WhyNotReplaced(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return "another program has the archive open";
    case ERROR_ACCESS_DENIED:
      return "Windows refused it (no permission to replace the archive, or to give the copy the archive's "
             "owner and access rights)";
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return "Windows could not move the archive aside (error 1175)";
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      return "Windows could not give the copy the archive's name (error " + std::to_string(error) + ")";
    default:
      return SystemErrorText(error);
  }
}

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

Step HeldFile::Append(const void* bytes, std::size_t length) {
  HANDLE out = OpenForWriting(path_);
  if (out == INVALID_HANDLE_VALUE) return Step::Failed(SystemError());
  LARGE_INTEGER none{};
  Step result = SetFilePointerEx(out, none, nullptr, FILE_END) ? Step::Done() : Step::Failed(SystemError());
  const char* from = static_cast<const char*>(bytes);
  for (std::size_t done = 0; result.done() && done < length;) {
    const std::size_t most = length - done;
    const DWORD ask = most > (1u << 30) ? (1u << 30) : static_cast<DWORD>(most);
    DWORD written = 0;
    if (!WriteFile(out, from + done, ask, &written, nullptr) || written == 0) {
      result = Step::Failed(SystemError());
      break;
    }
    done += written;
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
  // The swap needs both files without handles that keep deleting out. In
  // the moment between, another program may open the archive; the swap
  // then fails and the archive stays as that program leaves it.
  Release();
  if (archive == nullptr)
    return MoveFileExA(path_.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) ? Step::Done()
                                                                              : Step::Failed(SystemError());
  archive->Release();
  // ReplaceFileW gives the copy the archive's owner, access rights and
  // creation time, or fails. The old archive goes aside first, under the
  // copy's name with '~' for its last character (as long, and no name that
  // is taken for a leftover copy), so that no failure of the swap leaves
  // the archive's name empty.
  const std::wstring replaced = LocalPath(target).native();
  const std::wstring replacement = LocalPath(path_).native();
  const std::string asideName = path_.substr(0, path_.size() - 1) + "~";
  const std::wstring aside = LocalPath(asideName).native();
  // The attributes (hidden, system, ...) are put back afterwards where the
  // system's ReplaceFileW does not carry them. A read-only archive gets here
  // only where the system let this run write it in place too (Wine as
  // root): ReplaceFileW refuses one, so the mark is lifted for the swap.
  const DWORD attributes = GetFileAttributesW(replaced.c_str());
  const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) SetFileAttributesW(replaced.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!ReplaceFileW(replaced.c_str(), replacement.c_str(), aside.c_str(), 0, nullptr, nullptr)) {
    const DWORD error = GetLastError();
    // The archive went aside and the copy did not take its name: the
    // archive goes back.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
        !MoveFileExW(aside.c_str(), replaced.c_str(), MOVEFILE_WRITE_THROUGH)) {
      leftAside_ = asideName;
      return Step::Failed(WhyNotReplaced(error) + ", nor could the archive, moved aside, take its own name again (" +
                          SystemError() + ")");
    }
    if (readOnly) SetFileAttributesW(replaced.c_str(), attributes);
    return Step::Failed(WhyNotReplaced(error));
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && attributes != GetFileAttributesW(replaced.c_str()))
    SetFileAttributesW(replaced.c_str(), attributes);
  if (!DeleteFileW(aside.c_str())) {
    leftAside_ = asideName;
    leftAsideWhy_ = SystemError();
  }
  return Step::Done();
}

void HeldFile::RemoveAndRelease() {
  Release();
  if (!path_.empty()) DeleteFileA(path_.c_str());
  path_.clear();
}

// A folder cannot be flushed by an ordinary program on Windows: a new
// archive's rename with MOVEFILE_WRITE_THROUGH is on disk when it returns,
// and the swap of ReplaceFileW is kept in the file system's own log.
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
