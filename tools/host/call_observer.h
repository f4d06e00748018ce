// What a command keeps count of from the plug-in's calls: the host reports
// each step that finished a file or an entry and each file left out, and
// keeps no count itself.
#pragma once

#include <string>

namespace pakcli {

// Why add left a file out before the plug-in saw it.
enum class SkipKind {
  NotRegular,     // neither a file nor a folder, or a link to a folder
  Unreadable,     // does not open or read
  NotInCodePage,  // the ANSI code page cannot hold its name
  Backslash,      // its name holds a '\', a separator to the archive
  Duplicate,      // an earlier file of the add has its name regardless of case
  PathTooLong,    // its path is longer than the plug-in takes
  NotAdded,       // a failure stopped the add before it was in
  TooLong         // the plug-in left it out for its long name
};

class CallObserver {
 public:
  virtual ~CallObserver() = default;
  // A call of the plug-in begins.
  virtual void CallBegins() {}
  // The file handed over under `name` is in the archive.
  virtual void Added(const std::string& name) = 0;
  // An entry was removed: one that an added file replaces, or a deletion.
  virtual void Removed(bool replaced) = 0;
  // `shown` is left out of an add, for `kind`.
  virtual void LeftOut(const std::string& shown, SkipKind kind) = 0;
};

}  // namespace pakcli
