// LeaveOutLongPaths, LeaveOutUnreadable, LeaveOutFailed and SayWindowsNames.
#include "tools/commands/add_checks.h"

#include <set>

#include "platform/platform.h"
#include "tools/plan/name_warnings.h"
#include "tools/system/failure_reasons.h"

namespace pakcli {

namespace {

// Callers of WhyNotOpeningNow take an empty text to mean that the file opens, so a case added here
// must return words.
std::string WhyNotOpening(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return "permission denied";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "it is gone";
    case ERROR_SHARING_VIOLATION:
      return "another program has it open";
    default:
      return SystemErrorText(error);
  }
}

// Why `path` does not open as packing opens its sources; empty when it opens.
std::string WhyNotOpeningNow(const std::string& path) {
  // Share mode 0 asks for the file alone, so a handle held elsewhere makes this fail with a
  // sharing violation. The handle is closed at once, since holding it would block a later open of
  // the same file.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return WhyNotOpening(GetLastError());
  CloseHandle(file);
  return std::string();
}

}  // namespace

void LeaveOutLongPaths(ConsoleHost& host, SourceGroup* group) {
  std::vector<SourceItem> kept;
  for (SourceItem& item : group->items) {
    // The 1 is for the backslash between directory and name. A path of exactly PluginPathMost
    // characters stays, and folders stay whatever their length.
    if (!item.directory && group->directory.size() + 1 + item.name.size() > PluginPathMost) {
      host.SkippedSource(item.shown, "left out: " + PathTooLong(), SkipKind::PathTooLong);
      continue;
    }
    kept.push_back(std::move(item));
  }
  group->items.swap(kept);
}

// Tests opening only: a file that opens but fails while being read stays in the group and is left
// to LeaveOutFailed at its turn. Folders pass untested, and the order of the items is kept, which
// PackGroup relies on when it erases up to the failed one.
void LeaveOutUnreadable(ConsoleHost& host, SourceGroup* group) {
  std::vector<SourceItem> kept;
  for (SourceItem& item : group->items) {
    if (!item.directory) {
      const std::string why = WhyNotOpeningNow(group->directory + "\\" + item.name);
      if (!why.empty()) {
        host.SkippedSource(item.shown, "cannot open source file (" + why + "); left out", SkipKind::Unreadable);
        continue;
      }
    }
    kept.push_back(std::move(item));
  }
  group->items.swap(kept);
}

void LeaveOutFailed(ConsoleHost& host, const SourceGroup& group, const FailedSource& failed) {
  const std::string why = WhyNotOpeningNow(group.directory + "\\" + failed.item.name);
  const bool opening = failed.message == pak::MsgCannotOpenSource;
  std::string text = opening ? "cannot open source file" : "cannot read source file";
  // It may open again by now; what stopped it at its turn is gone then.
  if (!why.empty()) text += " (" + why + ")";
  host.SkippedSource(failed.item.shown, text + "; left out", SkipKind::Unreadable);
}

void LeaveOutUncompared(ConsoleHost& host, const UnreadSource& source) {
  // Where the file does not open now either, the words of a file that does
  // not open; else the system's words for the read that failed.
  const std::string now = WhyNotOpeningNow(source.path);
  // The result of opening the file now goes before the recorded reason, which is used only when
  // the file opens again.
  host.SkippedSource(source.shown,
                     std::string(source.opened ? "cannot read source file to compare it with its entry"
                                               : "cannot open source file") +
                         " (" + (now.empty() ? source.why : now) + "); left out, its entry stays as it was",
                     SkipKind::Unreadable);
}

void SayWindowsNames(ConsoleHost& host, const std::string& into, const std::vector<SourceGroup>& groups) {
  std::set<std::string> said;
  std::string folder;  // the folders of the name before, looked at already
  for (const SourceGroup& group : groups) {
    for (const SourceItem& item : group.items) {
      // Checks each component of the stored path once where it can. After "a\b\x.txt", the name
      // "a\b\y.txt" has last = 4 and the same folder "a\b\", so start is 4 and only "y.txt" is
      // looked at.
      const std::string name = into.empty() ? item.name : into + "\\" + item.name;
      const std::size_t last = name.rfind('\\') + 1;  // 0 without a folder
      std::size_t start = last != 0 && name.compare(0, last, folder) == 0 && folder.size() == last ? last : 0;
      folder.assign(name, 0, last);
      while (start < name.size()) {
        std::size_t end = name.find('\\', start);
        if (end == std::string::npos) end = name.size();
        const std::string why = WindowsNameProblem(name.substr(start, end - start));
        if (!why.empty()) {
          // The path up to this component, so a folder's problem is reported under the folder's
          // own path. The set spans all groups and stops repeats when names of one folder do not
          // follow each other.
          std::string stored = name.substr(0, end);
          for (char& c : stored)
            if (c == '\\') c = '/';
          if (said.insert(stored).second)
            host.SayAbout(stored, "Windows cannot hold this name (" + why + "); stored as it is");
        }
        // After the last component this is one past the size, which ends the loop.
        start = end + 1;
      }
    }
  }
}

}  // namespace pakcli
