// pak check: the archive's faults on stdout, as text or as one JSON object.
#include <cstdio>
#include <string>

#include "tools/commands/command_support.h"
#include "tools/commands/commands.h"
#include "tools/commands/cut_off_report.h"
#include "tools/commands/leftovers.h"
#include "tools/commands/json_text.h"
#include "tools/commands/outcome_record.h"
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

// A change of the archive was cut off: what its record says, beside the
// report. Compaction would rewrite the archive by its header, which may
// name old places: it is never advised then.
struct CutOffView {
  bool found = false;
  std::vector<std::string> intact, removed;
  std::string removedWhy;  // what became of the removed ones
  std::vector<std::pair<std::string, std::string>> atRisk;  // name, why
};

// What pak compact would reclaim: every free byte, once the layout is sound.
bool Compactable(const CheckReport& report) {
  for (const CheckFault& fault : report.faults)
    if (BlocksCompaction(fault) || fault.kind == "cut-off-change" || fault.kind == "change-under-way")
      return false;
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
void PrintText(const std::string& ansiArchive, const CheckReport& report, bool emptyFile,
               const CutOffView& cut) {
  const std::string archive = TerminalText(ansiArchive);
  PrintOut("%s: %s, %s\n", archive.c_str(), Counted(report.entryCount, "entry", "entries").c_str(),
              Counted(report.fileSize, "byte", "bytes").c_str());
  if (emptyFile) PrintOut("note: %s\n", EmptyFileNote);
  for (const CheckFault& fault : report.faults) PrintLine("fault", report, fault);
  for (const auto& risk : cut.atRisk)
    PrintOut("at risk: %s (%s)\n", TerminalText(risk.first).c_str(), risk.second.c_str());
  for (const std::string& name : cut.intact) PrintOut("intact: %s\n", TerminalText(name).c_str());
  for (const std::string& name : cut.removed)
    PrintOut("removed: %s (%s)\n", TerminalText(name).c_str(), cut.removedWhy.c_str());
  if (report.freeBytes != 0 && !cut.found) {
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

void PrintNames(const char* key, const std::vector<std::string>& names) {
  PrintOut("  \"%s\": [", key);
  for (std::size_t i = 0; i < names.size(); ++i) PrintOut("%s%s", i ? ", " : "", JsonString(names[i]).c_str());
  PrintOut("],\n");
}

void PrintJson(const std::string& archive, const CheckReport& report, bool emptyFile,
               const CutOffView& cut) {
  PrintOut("{\n  \"archive\": %s,\n  \"size\": %llu,\n  \"entries\": %lu,\n  \"sound\": %s,\n",
              JsonString(archive).c_str(), static_cast<unsigned long long>(report.fileSize),
              static_cast<unsigned long>(report.entryCount), report.sound() ? "true" : "false");
  if (emptyFile) PrintOut("  \"note\": %s,\n", JsonString(EmptyFileNote).c_str());
  PrintJsonList("faults", report, report.faults);
  if (cut.found) {
    PrintNames("intact", cut.intact);
    PrintNames("removed", cut.removed);
    PrintOut("  \"at_risk\": [");
    for (std::size_t i = 0; i < cut.atRisk.size(); ++i)
      PrintOut("%s{\"name\": %s, \"why\": %s}", i ? ", " : "", JsonString(cut.atRisk[i].first).c_str(),
               JsonString(cut.atRisk[i].second).c_str());
    PrintOut("],\n");
  }
  // Warnings do not fail the check: each with its entries, as a fault has.
  PrintJsonList("warnings", report, Warnings(report));
  PrintOut("  \"free_bytes\": %llu,\n  \"reclaimable_bytes\": %llu,\n  \"free_ranges\": [",
              static_cast<unsigned long long>(cut.found ? 0 : report.freeBytes),
              static_cast<unsigned long long>(Compactable(report) ? report.freeBytes : 0));
  for (std::size_t i = 0; i < (cut.found ? 0 : report.free.size()); ++i)
    PrintOut("%s{\"offset\": %llu, \"length\": %llu}", i ? ", " : "",
                static_cast<unsigned long long>(report.free[i].offset),
                static_cast<unsigned long long>(report.free[i].length));
  PrintOut("]\n}\n");
}

// The record of a change that was cut off, or of one under way, as faults:
// with a readable record the entries are those it holds, each judged by it.
void AddChangeFaults(const CutOffChange& change, CheckReport* report, CutOffView* cut) {
  switch (change.found) {
    case FoundChange::None:
    case FoundChange::OtherFile:
    case FoundChange::Completed:
      return;
    case FoundChange::UnderWay:
      report->faults.push_back(CheckFault{
          "change-under-way", {}, "another pak is changing it now: what this check read may be half changed"});
      return;
    case FoundChange::Unreadable:
      report->faults.push_back(CheckFault{"cut-off-change", {},
                                          "its change record " + change.recordPath + " cannot be read (" +
                                              change.error + "): its last change may have been cut off, and "
                                              "any entry may hold wrong bytes"});
      cut->found = true;
      return;
    case FoundChange::CutOff:
      break;
  }
  cut->found = true;
  CheckFault fault{"cut-off-change", {}, CutOffSummary(change)};
  if (change.verdicts.wholeByHeader) {
    fault.text += "; the plug-in had written the archive whole again, so what it lists holds its bytes";
    report->faults.push_back(fault);
    return;
  }
  // The archive's header may name old places: the record's directory says
  // what the entries are.
  const ChangeRecord& record = change.record;
  cut->removedWhy = record.kind == ChangeKind::Delete
                        ? "by the change, as it was asked"
                        : "replaced: its new file was being added and is not in the archive; add it again";
  report->names.clear();
  report->warnings.clear();
  report->faults.clear();
  report->entryCount = static_cast<std::uint32_t>(record.directory.size());
  for (std::uint32_t i = 0; i < record.directory.size(); ++i) report->names.push_back(RecordName(record, i));
  std::size_t intact = 0;
  for (const EntryVerdict& verdict : change.verdicts.entries) {
    const std::string name = RecordName(record, verdict.record);
    if (verdict.state == EntryState::AtRisk) {
      fault.entries.push_back(verdict.record);
      cut->atRisk.emplace_back(name, verdict.why);
    } else if (verdict.state == EntryState::Intact) {
      ++intact;
      cut->intact.push_back(name);
    } else {
      cut->removed.push_back(name);
    }
  }
  fault.text += "; " + Counted(change.verdicts.atRisk, "entry", "entries") + " at risk, " +
                Counted(intact, "entry", "entries") +
                " certainly intact (pak salvage writes those into a new archive)";
  report->faults.push_back(fault);
}

}  // namespace

Step RunCheck(const CommandLine& line) {
  OutcomeRecord outcomes;
  ConsoleHost host(line.host);
  host.Record(&outcomes);
  if (Step present = ArchivePresent(line.archive); !present.done()) return present;
  CheckReport report = CheckArchive(line.archive);
  if (!report.readable) {
    host.SayArchiveDoesNotOpen(line.archive, WhyArchiveNotRead(line.archive, report.readError));
    return Step::Failed();
  }
  const bool emptyFile = report.fileSize == 0;
  if (emptyFile) {
    report.faults.clear();
  }
  SayLeftoversBeside(host, FullPath(line.archive));
  CutOffView cut;
  const CutOffChange change = FindCutOffChange(FullPath(line.archive));
  if (change.found == FoundChange::Completed)
    host.SayAbout(change.recordPath, CompletedRecordText(line.archive, false));
  AddChangeFaults(change, &report, &cut);
  if (line.json) {
    PrintJson(line.archive, report, emptyFile, cut);
  } else {
    PrintText(line.archive, report, emptyFile, cut);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return Step::Failed("cannot write the report");
  }
  return report.sound() ? Step::Done() : Step::Failed();
}

}  // namespace pakcli
