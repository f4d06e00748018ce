// The reasons on Windows, from GetLastError and the file's attributes.
#include "platform/platform.h"

#include <string>

#include "tools/system/failure_reasons.h"

namespace pakcli {

namespace {

// Finds out why a file or folder cannot be used by trying it and putting the resulting error into
// words. Files are opened without sharing, for reading and then, if asked, for writing too; a
// folder is tested by making a short-lived file in it. Errors without a phrase of their own fall
// back to the system's message and number.
std::string ReasonOf(DWORD error, const char* permission) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return "another program has it open";
  if (error == ERROR_ACCESS_DENIED) return permission;
  if (error == ERROR_WRITE_PROTECT) return "the disk is write-protected";
  return SystemErrorText(error);
}

}  // namespace

std::string SystemErrorText(unsigned long code) {
  char words[256] = {};
  // Inserts are ignored because there are no arguments to fill placeholders in a message.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(code), 0, words, sizeof words, nullptr);
  std::string text(words, length < sizeof words ? length : 0);
  // System messages end in a full stop and a line break, which would split the sentence around
  // them: code 5 gives "Access is denied (error 5)" on an English system.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  const std::string number = "error " + std::to_string(code);
  return text.empty() ? number : text + " (" + number + ")";
}

namespace {

// Why `path` does not open without sharing, for reading and then, when
// `writing`, for writing; empty when it does.
std::string WhyNotOpening(const std::string& path, bool writing) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // No attributes, as for a missing file, means no reason is given; callers get the same empty
  // text as for a file that opens.
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::string();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
  // The first round asks for reading, the second for reading and writing, so a failure in the
  // second can be put down to writing.
  for (const bool write : {false, true}) {
    if (write && !writing) break;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | (write ? GENERIC_WRITE : 0), 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // Must be closed before the next round: a handle opened without sharing would make our own
      // second open fail.
      CloseHandle(file);
      continue;
    }
    const DWORD error = GetLastError();
    // Access denied alone does not tell the attribute from missing rights, so the attribute read
    // above decides.
    if (write && error == ERROR_ACCESS_DENIED && (attributes & FILE_ATTRIBUTE_READONLY))
      return "the file is read-only";
    return ReasonOf(error, write ? "no permission to write it" : "no permission to read it");
  }
  return std::string();
}

}  // namespace

std::string WhyFileDoesNotOpen(const std::string& path) { return WhyNotOpening(path, true); }

std::string WhyFileDoesNotRead(const std::string& path) { return WhyNotOpening(path, false); }

std::string WhyFolderTakesNoFile(const std::string& folder) {
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "the folder does not exist";
  // A probe that the system removes as soon as it is closed.
  const std::string probe = folder + "\\.pak-probe-" + std::to_string(GetCurrentProcessId());
  // CREATE_NEW fails rather than touch a file already there, and the process id keeps the probes
  // of runs at the same time apart.
  const HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return std::string();
  }
  return ReasonOf(GetLastError(), "the folder is not writable");
}

}  // namespace pakcli
