// HostPath, LocalPath and AnsiPath.
#include "hostlib/path_forms.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"
#ifndef _WIN32
#include "platform/posix/ansi_names.h"
#endif

std::string HostPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

#ifdef _WIN32

// The file system's names are wide; the plug-in's are in the ANSI code page.
std::filesystem::path LocalPath(const std::string& path) {
  if (path.empty()) return std::filesystem::path();
  const int length = static_cast<int>(path.size());
  const int wideLength = MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), length, &wide[0], wideLength);
  return std::filesystem::path(wide);
}

bool AnsiPath(const std::filesystem::path& local, std::string* path) {
  const std::wstring& wide = local.native();
  path->clear();
  if (wide.empty()) return true;
  const int length = static_cast<int>(wide.size());
  // No best fit: a look-alike character could name another file.
  BOOL unmapped = FALSE;
  const int ansiLength = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length,
                                             nullptr, 0, nullptr, &unmapped);
  if (ansiLength <= 0 || unmapped) return false;
  path->assign(static_cast<std::size_t>(ansiLength), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, &(*path)[0], ansiLength,
                      nullptr, &unmapped);
  return !unmapped;
}

#else

// The file system's names are UTF-8, as the platform layer converts them.
std::filesystem::path LocalPath(const std::string& path) {
  std::string local = posix_layer::AnsiToUtf8(path);
  std::replace(local.begin(), local.end(), '\\', '/');
  return std::filesystem::path(std::move(local));
}

bool AnsiPath(const std::filesystem::path& local, std::string* path) {
  return posix_layer::Utf8ToAnsi(local.string(), path);
}

#endif
