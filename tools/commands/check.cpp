// pak check: the archive's faults on stdout, as text or as one JSON object.
#include <cstdio>
#include <string>

#include "tools/commands/command_support.h"
#include "tools/commands/commands.h"
#include "tools/commands/json_text.h"
#include "tools/plan/compaction_plan.h"
#include "tools/plan/name_warnings.h"
#include "tools/reader/archive_check.h"
#include "tools/system/system.h"
#include "tools/system/failure_reasons.h"

namespace pakcli {

namespace {

// "1 fault", "2 faults".
std::string Counted(unsigned long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The plug-in takes an empty file for an empty archive.
const char EmptyFileNote[] = "an empty file, which the plug-in takes for an empty archive";

// What pak compact would reclaim: every free byte, once the layout is sound.
bool Compactable(const CheckReport& report) {
  for (const CheckFault& fault : report.faults)
    if (BlocksCompaction(fault)) return false;
  return report.readable;
}

std::string EntryNames(const CheckReport& report, const CheckFault& fault) {
  std::string names;
  for (const std::uint32_t i : fault.entries)
    names += (names.empty() ? "" : ", ") + report.names[i];
  return names;
}

// The layout's warnings, then those of names: none fails the check.
std::vector<CheckFault> Warnings(const CheckReport& report) {
  std::vector<CheckFault> warnings = report.warnings;
  for (const EntryNameWarning& w : ArchiveNameWarnings(report.names))
    warnings.push_back(CheckFault{w.warning.kind, {w.index}, w.warning.text});
  return warnings;
}

// One fault or warning as a line: what, and the names it concerns.
void PrintLine(const char* lead, const CheckReport& report, const CheckFault& fault) {
  PrintOut("%s: %s", lead, TerminalText(fault.text).c_str());
  if (!fault.entries.empty()) PrintOut(" (%s)", TerminalText(EntryNames(report, fault)).c_str());
  PrintOut("\n");
}

// Text in the terminal's form: names from the archive, and what names them.
void PrintText(const std::string& ansiArchive, const CheckReport& report, bool emptyFile) {
  const std::string archive = TerminalText(ansiArchive);
  PrintOut("%s: %s, %s\n", archive.c_str(), Counted(report.entryCount, "entry", "entries").c_str(),
              Counted(report.fileSize, "byte", "bytes").c_str());
  if (emptyFile) PrintOut("note: %s\n", EmptyFileNote);
  for (const CheckFault& fault : report.faults) PrintLine("fault", report, fault);
  if (report.freeBytes != 0) {
    PrintOut("free space: %s in %s that no entry uses\n",
                Counted(report.freeBytes, "byte", "bytes").c_str(),
                Counted(report.free.size(), "range", "ranges").c_str());
    if (Compactable(report))
      PrintOut("pak compact would reclaim %s\n", Counted(report.freeBytes, "byte", "bytes").c_str());
  }
  for (const CheckFault& warning : Warnings(report)) PrintLine("warning", report, warning);
  if (report.sound()) {
    PrintOut("%s: no faults\n", archive.c_str());
  } else {
    PrintOut("%s: %s\n", archive.c_str(), Counted(report.faults.size(), "fault", "faults").c_str());
  }
}

// "key": [...], with each fault or warning as an object.
void PrintJsonList(const char* key, const CheckReport& report, const std::vector<CheckFault>& list) {
  PrintOut("  \"%s\": [", key);
  const char* separator = "\n";
  for (const CheckFault& fault : list) {
    PrintOut("%s    {\"kind\": %s, \"text\": %s, \"entries\": [", separator,
                JsonString(fault.kind).c_str(), JsonString(fault.text).c_str());
    for (std::size_t i = 0; i < fault.entries.size(); ++i)
      PrintOut("%s{\"index\": %lu, \"name\": %s}", i ? ", " : "",
                  static_cast<unsigned long>(fault.entries[i]),
                  JsonString(report.names[fault.entries[i]]).c_str());
    PrintOut("]}");
    separator = ",\n";
  }
  PrintOut("%s],\n", list.empty() ? "" : "\n  ");
}

void PrintJson(const std::string& archive, const CheckReport& report, bool emptyFile) {
  PrintOut("{\n  \"archive\": %s,\n  \"size\": %llu,\n  \"entries\": %lu,\n  \"sound\": %s,\n",
              JsonString(archive).c_str(), static_cast<unsigned long long>(report.fileSize),
              static_cast<unsigned long>(report.entryCount), report.sound() ? "true" : "false");
  if (emptyFile) PrintOut("  \"note\": %s,\n", JsonString(EmptyFileNote).c_str());
  PrintJsonList("faults", report, report.faults);
  // Warnings do not fail the check: each with its entries, as a fault has.
  PrintJsonList("warnings", report, Warnings(report));
  PrintOut("  \"free_bytes\": %llu,\n  \"reclaimable_bytes\": %llu,\n  \"free_ranges\": [",
              static_cast<unsigned long long>(report.freeBytes),
              static_cast<unsigned long long>(Compactable(report) ? report.freeBytes : 0));
  for (std::size_t i = 0; i < report.free.size(); ++i)
    PrintOut("%s{\"offset\": %llu, \"length\": %llu}", i ? ", " : "",
                static_cast<unsigned long long>(report.free[i].offset),
                static_cast<unsigned long long>(report.free[i].length));
  PrintOut("]\n}\n");
}

}  // namespace

Step RunCheck(const CommandLine& line) {
  ConsoleHost host(line.host);
  if (Step present = ArchivePresent(line.archive); !present.done()) return present;
  CheckReport report = CheckArchive(line.archive);
  if (!report.readable) {
    host.SayArchiveDoesNotOpen(line.archive, WhyFileDoesNotRead(line.archive));
    return Step::Failed();
  }
  const bool emptyFile = report.fileSize == 0;
  if (emptyFile) {
    report.faults.clear();
  }
  if (line.json) {
    PrintJson(line.archive, report, emptyFile);
  } else {
    PrintText(line.archive, report, emptyFile);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return Step::Failed("cannot write the report");
  }
  return report.sound() ? Step::Done() : Step::Failed();
}

}  // namespace pakcli
