// Path names: the native form of a Win32 path, and GetFullPathNameA's lexical resolution.
#include <errno.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"

namespace posix_layer {

std::string NativePath(const char* name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace posix_layer

namespace {

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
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
  std::string path = posix_layer::NativePath(name);
  if (path[0] != '/') {
    std::string current = CurrentDirectory();
    if (current.empty()) {
      posix_layer::SetLastErrorFromErrno(posix_layer::Doing::Other);
      return 0;
    }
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
