// pak check: the archive's faults on stdout, as text or as one JSON object.
#include <cstdio>
#include <string>

#include "tools/archive_check.h"
#include "tools/command_support.h"
#include "tools/commands.h"
#include "tools/json_text.h"
#include "tools/system.h"

namespace {

// Joins the names of the entries a fault concerns, in the fault's order: entries 0 and 2 of the
// names a, b, c give "a, c". The indexes are not range-checked here, so each must be below the
// size of report.names.
std::string EntryNames(const CheckReport& report, const CheckFault& fault) {
  std::string names;
  for (const std::uint32_t i : fault.entries)
    names += (names.empty() ? "" : ", ") + report.names[i];
  return names;
}

// Text in the terminal's form: names from the archive, and what names them.
void PrintText(const std::string& ansiArchive, const CheckReport& report) {
  const std::string archive = TerminalText(ansiArchive);
  std::printf("%s: %lu entries, %llu bytes\n", archive.c_str(),
              static_cast<unsigned long>(report.entryCount),
              static_cast<unsigned long long>(report.fileSize));
  for (const CheckFault& fault : report.faults) {
    std::printf("fault: %s", fault.text.c_str());
    // A fault tied to no entry gets no parentheses at all.
    if (!fault.entries.empty()) std::printf(" (%s)", TerminalText(EntryNames(report, fault)).c_str());
    std::printf("\n");
  }
  if (report.freeBytes != 0)
    std::printf("free space: %llu bytes in %lu ranges that no entry uses\n",
                static_cast<unsigned long long>(report.freeBytes),
                static_cast<unsigned long>(report.free.size()));
  if (report.sound()) {
    std::printf("%s: sound\n", archive.c_str());
  } else {
    std::printf("%s: %lu faults\n", archive.c_str(), static_cast<unsigned long>(report.faults.size()));
  }
}

// Writes the object piece by piece. The %s fields for strings have no quotes around them in the
// formats, so JsonString has to supply them along with the escaping.
void PrintJson(const std::string& archive, const CheckReport& report) {
  std::printf("{\n  \"archive\": %s,\n  \"size\": %llu,\n  \"entries\": %lu,\n  \"sound\": %s,\n",
              JsonString(archive).c_str(), static_cast<unsigned long long>(report.fileSize),
              static_cast<unsigned long>(report.entryCount), report.sound() ? "true" : "false");
  std::printf("  \"faults\": [");
  // The separator goes before each fault: a newline for the first, a comma and newline for later
  // ones, so no comma trails the last.
  const char* separator = "\n";
  for (const CheckFault& fault : report.faults) {
    std::printf("%s    {\"kind\": %s, \"text\": %s, \"entries\": [", separator,
                JsonString(fault.kind).c_str(), JsonString(fault.text).c_str());
    for (std::size_t i = 0; i < fault.entries.size(); ++i)
      std::printf("%s{\"index\": %lu, \"name\": %s}", i ? ", " : "",
                  static_cast<unsigned long>(fault.entries[i]),
                  JsonString(report.names[fault.entries[i]]).c_str());
    std::printf("]}");
    separator = ",\n";
  }
  // Without faults the brackets close at once as []; otherwise the closing one stands on its own
  // line.
  std::printf("%s],\n", report.faults.empty() ? "" : "\n  ");
  std::printf("  \"free_bytes\": %llu,\n  \"free_ranges\": [",
              static_cast<unsigned long long>(report.freeBytes));
  for (std::size_t i = 0; i < report.free.size(); ++i)
    std::printf("%s{\"offset\": %llu, \"length\": %llu}", i ? ", " : "",
                static_cast<unsigned long long>(report.free[i].offset),
                static_cast<unsigned long long>(report.free[i].length));
  std::printf("]\n}\n");
}

}  // namespace

int RunCheck(const CommandLine& line) {
  ConsoleHost host(line.host);
  if (!ArchiveExists(host, line.archive)) return ExitFailure;
  const CheckReport report = CheckArchive(line.archive);
  // Checked before anything is printed, so an unreadable file leaves stdout empty, in JSON mode as
  // well.
  if (!report.readable) {
    host.SayAbout(line.archive, "not a file that can be read");
    return ExitFailure;
  }
  if (line.json) {
    PrintJson(line.archive, report);
  } else {
    PrintText(line.archive, report);
  }
  // The results of the printf calls are not looked at one by one. The stream's error flag stays
  // set after a failed write, so this one test after the flush covers the whole report.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    host.Say("cannot write the report");
    return ExitFailure;
  }
  // An archive with faults ends in ExitFailure even though its report was written in full, the
  // same status as for an unreadable file; the output tells them apart.
  return report.sound() ? ExitSuccess : ExitFailure;
}
