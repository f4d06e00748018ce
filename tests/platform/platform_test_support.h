// Helpers of the conformance tests of the Win32 subset: error codes and access rights by
// short names, sentinels, and small wrappers. The tests run natively against our POSIX
// layer and under Wine against the real Win32, so that a difference shows as a failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace platform_test {

const DWORD kSentinelError = 0xDEADBEEF;
const DWORD kSentinelCount = 0xCCCCCCCC;

const DWORD kNoError = ERROR_SUCCESS;
const DWORD kFileNotFound = ERROR_FILE_NOT_FOUND;
const DWORD kPathNotFound = ERROR_PATH_NOT_FOUND;
const DWORD kAccessDenied = ERROR_ACCESS_DENIED;
const DWORD kInvalidHandle = ERROR_INVALID_HANDLE;
const DWORD kInvalidParameter = ERROR_INVALID_PARAMETER;
const DWORD kSharingViolation = ERROR_SHARING_VIOLATION;
const DWORD kFileExists = ERROR_FILE_EXISTS;
const DWORD kNegativeSeek = ERROR_NEGATIVE_SEEK;
const DWORD kDirNotEmpty = ERROR_DIR_NOT_EMPTY;
const DWORD kAlreadyExists = ERROR_ALREADY_EXISTS;
const DWORD kDirectory = ERROR_DIRECTORY;
const DWORD kInvalidAddress = ERROR_INVALID_ADDRESS;
const DWORD kFileInvalid = ERROR_FILE_INVALID;
const DWORD kUserMappedFile = ERROR_USER_MAPPED_FILE;
const DWORD kInsufficientBuffer = ERROR_INSUFFICIENT_BUFFER;
const DWORD kNameNotFound = ERROR_RESOURCE_NAME_NOT_FOUND;

const DWORD kRead = GENERIC_READ;
const DWORD kWrite = GENERIC_WRITE;
const DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
const DWORD kShareNone = 0;
const DWORD kShareRead = FILE_SHARE_READ;
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

inline HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileA(path.c_str(), access, share, nullptr, disposition, 0, nullptr);
}

// Paths compared with '/' separators: Win32 gives '\', our layer '/'.
inline std::string Slashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

inline std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The size of a file by path, or -1 when it cannot be read (missing).
inline long long SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<long long>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                data.nFileSizeLow);
}

inline DWORD Position(HANDLE file) { return SetFilePointer(file, 0, nullptr, FILE_CURRENT); }

inline std::string FullPath(const std::string& name) {
  char buffer[MAX_PATH];
  DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, buffer, nullptr);
  return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}


// The module's message strings, as the string table holds them.
struct Message {
  UINT id;
  const char* text;
};

inline constexpr Message kMessages[] = {
#define PAK_MESSAGE(id, name, text) {id, text},
#include "hostapi/messages.h"
#undef PAK_MESSAGE
};

}  // namespace platform_test
