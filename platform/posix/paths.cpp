// Path names: the native form of a Win32 path, and GetFullPathNameA's lexical resolution.
#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/posix/ansi_names.h"
#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"

namespace posix_layer {

std::string ForwardSlashes(const char* name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string NativePath(const char* name) {
  // '\\' is a byte of its own in UTF-8 too, so the separators can be turned
  // after the conversion, which copies nothing for an ASCII name.
  std::string path = AnsiToUtf8(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace posix_layer

namespace {

// The current directory in ANSI, or false with the last error set: a name that does not
// map fails with ERROR_INVALID_NAME, the code Win32 gives when such a name is used. (Win32
// would hand out a best fit or '?' instead, which names another file or none.)
bool CurrentDirectory(std::string* ansi) {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      posix_layer::SetLastErrorFromErrno(posix_layer::Doing::Other);
      return false;
    }
    buffer.resize(buffer.size() * 2);
  }
  if (posix_layer::Utf8ToAnsi(buffer.data(), ansi)) return true;
  SetLastError(ERROR_INVALID_NAME);
  return false;
}

// The resolution Win32 applies to a full path, as measured on Wine 8 (see win32_subset.md):
// "." and ".." components are resolved lexically, never above the root; an inner component
// that ends in '.' loses that one dot (so "..." becomes a plain "..", not resolved again);
// at the end of the path, trailing dots and spaces are stripped; repeated separators collapse.
// `absolute` has '/' or '\\' between its components; the result has '/'. One pass over the
// components, each appended to the result or taking the last one off again: a component
// holds no '/', so the last one starts behind the result's last '/'.
std::string ResolveLexically(const char* absolute, std::size_t size) {
  const auto separator = [](char c) { return c == '/' || c == '\\'; };
  bool endsWithSeparator = size != 0 && separator(absolute[size - 1]);
  std::string result;
  result.reserve(size + 1);
  result += '/';
  for (std::size_t start = 0; start < size;) {
    std::size_t end = start;
    while (end < size && !separator(absolute[end])) ++end;
    const char* component = absolute + start;
    std::size_t length = end - start;
    // Only the last component reaches the end: a path ending in a separator has none there.
    const bool isFinal = end == size;
    start = end + 1;
    if (length == 0 || (length == 1 && component[0] == '.')) continue;
    if (length == 2 && component[0] == '.' && component[1] == '.') {
      if (result.size() > 1) result.resize(std::max<std::size_t>(result.rfind('/'), 1));
      continue;
    }
    if (isFinal) {
      while (length > 0 && (component[length - 1] == '.' || component[length - 1] == ' ')) --length;
      if (length == 0) {
        endsWithSeparator = true;  // nothing left of it: the path ends at the separator
        continue;
      }
    } else if (component[length - 1] == '.') {
      --length;
    }
    if (result.size() > 1) result += '/';
    result.append(component, length);
  }
  if (endsWithSeparator && result.size() > 1) result += '/';
  return result;
}

}  // namespace

DWORD GetFullPathNameA(LPCSTR name, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
  if (FaultHit(FaultFunction::GetFullPathNameA)) return 0;
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (name[0] == '\0') {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  // Resolved in ANSI, which has '/', '.' and ' ' where UTF-8 has them.
  std::string full;
  if (name[0] == '/' || name[0] == '\\') {
    full = ResolveLexically(name, std::strlen(name));
  } else {
    std::string path;
    if (!CurrentDirectory(&path)) return 0;
    path += '/';
    path += name;
    full = ResolveLexically(path.data(), path.size());
  }
  // Win32: the length without the terminator when it fits, else the size needed with it.
  if (buffer == nullptr || bufferLength <= full.size()) return static_cast<DWORD>(full.size() + 1);
  std::memcpy(buffer, full.c_str(), full.size() + 1);
  if (filePart != nullptr) {
    char* lastSlash = std::strrchr(buffer, '/');
    *filePart = lastSlash[1] == '\0' ? nullptr : lastSlash + 1;
  }
  return static_cast<DWORD>(full.size());
}
