// WindowsNameProblem, WindowsRefusal, AsWindowsWrites and StoredNameWarnings.
#include "tools/plan/name_warnings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "tools/system/system.h"

namespace pakcli {

namespace {

// Judges names component by component against the rules Windows has for file names, without
// touching the disk. WindowsNameProblem tests one component and is the shared base: WindowsRefusal
// calls it on what is left once trailing dots and spaces are dropped, since those are lost rather
// than refused, while StoredNameWarnings calls it on the component as stored, so there a trailing
// dot counts. WindowsRefusal and AsWindowsWrites split at both separators, StoredNameWarnings at
// '/' alone. Nothing is kept between calls, and an empty reason means there is nothing to report.
bool IsDeviceName(const std::string& component) {
  // The part before the first dot, without trailing spaces, in any letter case.
  std::size_t length = std::min(component.find('.'), component.size());
  while (length > 0 && component[length - 1] == ' ') --length;
  if (length != 3 && length != 4) return false;
  char base[5] = {};
  for (std::size_t i = 0; i < length; ++i)
    base[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(component[i])));
  if (length == 3) {
    for (const char* device : {"con", "prn", "aux", "nul"})
      if (std::memcmp(base, device, 3) == 0) return true;
    return false;
  }
  return (std::memcmp(base, "com", 3) == 0 || std::memcmp(base, "lpt", 3) == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

}  // namespace

std::string WindowsNameProblem(const std::string& component) {
  if (component.empty() || component == "." || component == "..") return std::string();
  for (const char c : component) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there and count
    // as a control character.
    if (static_cast<unsigned char>(c) < 0x20) return "it holds a control character";
    switch (c) {
      case '<': case '>': case ':': case '"': case '|': case '?': case '*':
        return std::string("it holds '") + c + "'";
      default:
        break;
    }
  }
  // These tests come before the device test, so "con." is reported for its dot. back() is valid
  // because an empty component has returned above.
  if (component.back() == '.' || component.back() == ' ')
    return component.back() == '.' ? "it ends in a dot" : "it ends in a space";
  if (IsDeviceName(component)) return "it is the name of a device";
  return std::string();
}

namespace {

// `component` without its trailing dots and spaces, which Windows drops;
// "." and ".." as they are.
std::string WithoutTrailingDots(const std::string& component) {
  if (component == "." || component == "..") return component;
  std::size_t length = component.size();
  while (length > 0 && (component[length - 1] == '.' || component[length - 1] == ' ')) --length;
  return component.substr(0, length);
}

}  // namespace

std::string WindowsRefusal(const std::string& path) {
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(start, end - start);
    // "con." is the device con once its dot is dropped.
    const std::string kept = WithoutTrailingDots(component);
    // A component of dots and spaces alone, such as "...", has nothing left to judge and is passed
    // over.
    const std::string why = kept.empty() ? std::string() : WindowsNameProblem(kept);
    if (!why.empty()) return "Windows cannot hold the name '" + component + "': " + why;
    start = end + 1;
  }
  return std::string();
}

std::string AsWindowsWrites(const std::string& path) {
  std::string written;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    // Separators are copied as they stand: "a./b" becomes "a/b", and "a/.../b" becomes "a//b"
    // because its middle component vanishes.
    written += WithoutTrailingDots(path.substr(start, end - start));
    if (end < path.size()) written += path[end];
    start = end + 1;
  }
  return written;
}

std::vector<NameWarning> StoredNameWarnings(const std::string& name) {
  std::vector<NameWarning> warnings;
  bool updir = false, dot = false, empty = false;
  std::string problem;
  // The bound is <= so that what follows the last '/' counts even when empty: "a/" gives "a" and
  // an empty component, and an empty name gives one empty component.
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string component = name.substr(start, end - start);
    updir = updir || component == "..";
    dot = dot || component == ".";
    empty = empty || component.empty();
    // Only the first problem is kept, so a name yields at most one windows-name warning however
    // many of its components have one.
    if (problem.empty()) {
      const std::string why = WindowsNameProblem(component);
      if (!why.empty()) problem = "Windows cannot hold the name " + component + ": " + why;
    }
    start = end + 1;
  }
  if (!problem.empty()) warnings.push_back(NameWarning{"windows-name", problem});
  if (updir) warnings.push_back(NameWarning{"updir-component", "a '..' component"});
  if (dot) warnings.push_back(NameWarning{"dot-component", "a '.' component"});
  if (empty) warnings.push_back(NameWarning{"empty-component", "an empty component"});
  // Another tool's separator: the plug-in takes it as '/'.
  if (name.find('\\') != std::string::npos)
    warnings.push_back(NameWarning{"backslash-separator", "a '\\' between components, taken as '/'"});
  return warnings;
}

std::vector<EntryNameWarning> ArchiveNameWarnings(const std::vector<std::string>& names) {
  std::vector<EntryNameWarning> warnings;
  for (std::size_t i = 0; i < names.size(); ++i)
    for (NameWarning& warning : StoredNameWarnings(names[i]))
      warnings.push_back(EntryNameWarning{static_cast<std::uint32_t>(i), std::move(warning)});
  return warnings;
}

}  // namespace pakcli
