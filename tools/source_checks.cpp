// LeaveOutUnreadable and SayWindowsNames.
#include "tools/source_checks.h"

#include <set>

#include "platform/platform.h"
#include "tools/name_warnings.h"

namespace {

// Checks source items before they are used and tells the user, through the host, about those that
// cause trouble. One pass probes each file by opening it and drops the ones that fail from their
// group, with the system error put into words. The other pass changes nothing: it tests every
// component of the stored names and warns about those Windows cannot hold.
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
      return "error " + std::to_string(error);
  }
}

}  // namespace

void LeaveOutUnreadable(ConsoleHost& host, std::vector<SourceGroup>* groups) {
  for (SourceGroup& group : *groups) {
    std::vector<SourceItem> kept;
    for (SourceItem& item : group.items) {
      if (!item.directory) {
        const std::string path = group.directory + "\\" + item.name;
        // Share mode 0 asks for the file alone, so one that another program holds open fails here
        // too and is left out.
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
          host.SkippedSource(item.shown, "cannot open source file (" + WhyNotOpening(GetLastError()) +
                                             "); left out", SkipKind::Unreadable);
          continue;
        }
        CloseHandle(file);
      }
      kept.push_back(std::move(item));
    }
    group.items.swap(kept);
  }
}

void SayWindowsNames(ConsoleHost& host, const std::string& into, const std::vector<SourceGroup>& groups) {
  std::set<std::string> said;
  for (const SourceGroup& group : groups) {
    for (const SourceItem& item : group.items) {
      const std::string name = into.empty() ? item.name : into + "\\" + item.name;
      for (std::size_t start = 0; start < name.size();) {
        std::size_t end = name.find('\\', start);
        if (end == std::string::npos) end = name.size();
        const std::string why = WindowsNameProblem(name.substr(start, end - start));
        // The name up to and including this component. With `into` "in" and item "a\b", the rounds
        // test "in", "a" and "b" and report them as "in", "in/a" and "in/a/b".
        std::string stored = name.substr(0, end);
        for (char& c : stored)
          if (c == '\\') c = '/';
        // Items below one folder repeat its prefix; the set lets each bad prefix be reported once.
        if (!why.empty() && said.insert(stored).second)
          host.SayAbout(stored, "Windows cannot hold this name (" + why + "); stored as it is");
        start = end + 1;
      }
    }
  }
}
