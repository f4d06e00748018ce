// Names that an archive can store but Windows cannot hold as a file or folder,
// and names with components that mean something else on disk: what add
// points out once per name and pak check reports as warnings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pakcli {

// Why Windows cannot hold `component` as a file or folder name: one of
// < > : " | ? *, a control character, a trailing dot or space, a device name
// (con, prn, aux, nul, com1-9, lpt1-9, also with an extension). Empty when
// it can. "." and ".." are left to StoredNameWarnings.
std::string WindowsNameProblem(const std::string& component);

// What Windows does with `path` ('/' or '\' between components) when a
// file is made there. Refusal: the first component that it refuses outright,
// as "Windows cannot hold the name 'con': it is the name of a device";
// empty when none (a trailing dot or space is dropped, not refused).
std::string WindowsRefusal(const std::string& path);
// `path` as Windows writes it: every component without its trailing dots
// and spaces.
std::string AsWindowsWrites(const std::string& path);

struct NameWarning {
  std::string kind;  // "windows-name", "updir-component", "dot-component", "empty-component",
                     // "backslash-separator"
  std::string text;
};

// The warnings for one stored name, its components separated by '/'.
std::vector<NameWarning> StoredNameWarnings(const std::string& name);

// One warning of pak check: a name of entry `index` (counted from 0).
struct EntryNameWarning {
  std::uint32_t index;
  NameWarning warning;
};

// The warnings for every name of an archive, in directory order.
std::vector<EntryNameWarning> ArchiveNameWarnings(const std::vector<std::string>& names);

}  // namespace pakcli
