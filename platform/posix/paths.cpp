// Path names: the native form of a Win32 path, and GetFullPathNameA's lexical resolution.
#include <errno.h>
#include <unistd.h>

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

std::string NativePath(const char* name) { return AnsiToUtf8(ForwardSlashes(name)); }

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
std::string ResolveLexically(const std::string& absolute) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= absolute.size()) {
    std::string::size_type slash = absolute.find('/', start);
    if (slash == std::string::npos) slash = absolute.size();
    if (slash > start) parts.push_back(absolute.substr(start, slash - start));
    start = slash + 1;
  }
  bool endsWithSeparator = !absolute.empty() && absolute.back() == '/';

  std::vector<std::string> components;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string component = parts[i];
    bool isFinal = i + 1 == parts.size() && !endsWithSeparator;
    if (component == ".") continue;
    if (component == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    if (isFinal) {
      std::string::size_type keep = component.find_last_not_of(". ");
      if (keep == std::string::npos) {
        endsWithSeparator = true;  // nothing left of it: the path ends at the separator
        continue;
      }
      component.erase(keep + 1);
    } else if (component.back() == '.') {
      component.pop_back();
    }
    components.push_back(component);
  }

  std::string result = "/";
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) result += '/';
    result += components[i];
  }
  if (endsWithSeparator && !components.empty()) result += '/';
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
  std::string path = posix_layer::ForwardSlashes(name);
  if (path[0] != '/') {
    std::string current;
    if (!CurrentDirectory(&current)) return 0;
    path = current + "/" + path;
  }
  std::string full = ResolveLexically(path);
  // Win32: the length without the terminator when it fits, else the size needed with it.
  if (buffer == nullptr || bufferLength <= full.size()) return static_cast<DWORD>(full.size() + 1);
  std::memcpy(buffer, full.c_str(), full.size() + 1);
  if (filePart != nullptr) {
    char* lastSlash = std::strrchr(buffer, '/');
    *filePart = lastSlash[1] == '\0' ? nullptr : lastSlash + 1;
  }
  return static_cast<DWORD>(full.size());
}
