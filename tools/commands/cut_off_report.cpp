// FaceCutOffChange: the warning or the refusal, with the entries at risk
// named (the first ten; pak check names every one).
#include "tools/commands/cut_off_report.h"

#include <ctime>

#include "tools/base/step.h"
#include "tools/commands/command_support.h"
#include "tools/commands/leftovers.h"
#include "tools/system/held_file.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

// Turns what FindCutOffChange finds beside an archive into messages and a Step that lets the
// command go on or ends it. FaceArchive checks that the archive is there, then hands its full path
// to FaceCutOffChange. The switch there words each finding and sets either the step or a wish to
// refuse; the code behind it weighs that wish against the use and --force. Change records are
// removed only for a changing command, so a reading one leaves them in place.
constexpr std::size_t NamesShown = 10;

// The text set at the start stays when gmtime cannot convert the value and returns null. A value
// of 0 gives "1970-01-01 00:00:00 UTC".
std::string Time(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  char text[32] = "an unknown time";
  if (const std::tm* utc = std::gmtime(&t)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", utc);
  return text;
}

std::string AtRiskNames(const CutOffChange& change) {
  std::string names;
  std::size_t said = 0;
  for (const EntryVerdict& verdict : change.verdicts.entries) {
    if (verdict.state != EntryState::AtRisk) continue;
    // Counts past the limit although it adds no more names, so that the rest can be told: 12
    // entries at risk give ten names and " and 2 more".
    if (said++ < NamesShown) names += (names.empty() ? "" : ", ") + RecordName(change.record, verdict.record);
  }
  if (said > NamesShown) names += " and " + std::to_string(said - NamesShown) + " more";
  return names;
}

}  // namespace

// The index must lie inside the record's directory, since the subscript does not check it.
std::string RecordName(const ChangeRecord& record, std::uint32_t index) {
  const pak::PakEntry& entry = record.directory[index];
  return std::string(entry.name, pak::EntryNameLength(entry));
}

std::string CompletedRecordText(const std::string& shown, bool removed) {
  return removed ? "removed, the change record of a change of " + shown + " that completed"
                 : "the change record of a change of " + shown + " that completed, which could not be removed "
                   "then; no entry is at risk, and the next change of " + shown + " removes it";
}

// Ends without punctuation, because FaceCutOffChange appends "; " and the verdict on the entries.
std::string CutOffSummary(const CutOffChange& change) {
  const ChangeRecord& record = change.record;
  return std::string("the last change of it (") + (record.kind == ChangeKind::Delete ? "a delete" : "an add") +
         " by pak process " + std::to_string(record.process) + ", begun " + Time(record.started) +
         ") was cut off before it ended" +
         (change.restarted ? ", and the system has started anew since" : "");
}

Step FaceCutOffChange(ConsoleHost& host, const std::string& archive, const std::string& shown,
                     ArchiveUse use, bool force, CutOffChange* found) {
  CutOffChange change = FindCutOffChange(archive);
  // Kept apart from the step: a refusal can still be lifted by --force or become a warning for a
  // reading command, while the failure set for a change under way stands whatever force says.
  bool refuse = false;
  Step step = Step::Done();
  switch (change.found) {
    case FoundChange::None:
      break;
    case FoundChange::UnderWay:
      // A reading command meets that run's hold at the plug-in's open. A
      // change does not begin: the record is held by a run that changes the
      // archive, or its lock cannot be taken, and then the record may be
      // one of a cut-off change that a change would make untrue.
      if (use == ArchiveUse::Change)
        step = Step::Failed(shown + ": not changed: another pak is changing it now (it holds the change record " +
                            change.recordPath + ")");
      break;
    case FoundChange::OtherFile:
      // The use is tested first, so a reading command never tries the removal; it gets the same
      // message as a change whose removal failed.
      if (use == ArchiveUse::Change && RemoveIfUnused(change.recordPath)) {
        host.SayAbout(change.recordPath, "removed, a change record left by a file that is no longer " + shown);
      } else {
        host.SayAbout(change.recordPath, "a change record left by a file that is no longer " + shown +
                                             "; the next change of " + shown + " removes it");
      }
      break;
    case FoundChange::Completed: {
      const bool removed = use == ArchiveUse::Change && RemoveIfUnused(change.recordPath);
      host.SayAbout(change.recordPath, CompletedRecordText(shown, removed));
      break;
    }
    case FoundChange::Unreadable:
      host.SayAbout(shown, "its change record " + change.recordPath + " cannot be read (" + change.error +
                               "): its last change may have been cut off, and any entry may hold wrong bytes");
      // Without a readable record there are no verdicts to name entries from, so the whole archive
      // counts as doubtful.
      refuse = true;
      break;
    case FoundChange::CutOff: {
      std::string text = CutOffSummary(change) + "; ";
      // Tested before the count, so the number at risk matters only when the header does not show
      // the archive written whole.
      if (change.verdicts.wholeByHeader) {
        text += "the plug-in had written the archive whole again, so no entry it lists is at risk";
      } else if (change.verdicts.atRisk == 0) {
        text += "no entry is at risk, but the archive's header may still name the entries' old places";
      } else {
        text += std::to_string(change.verdicts.atRisk) +
                (change.verdicts.atRisk == 1 ? " entry may hold" : " entries may hold") +
                " wrong bytes: " + AtRiskNames(change);
      }
      if (change.record.progress.salvaged) text += "; it has been salvaged into a new archive";
      host.SayAbout(shown, text);
      // Once the archive has been salvaged, a change may go on without --force, and a reading
      // command gets no further warning.
      refuse = !change.record.progress.salvaged;
      break;
    }
  }
  // A change that goes on over a cut-off one makes the old record untrue.
  const bool goesOn = change.found == FoundChange::CutOff || change.found == FoundChange::Unreadable;
  // Removal comes last in the chain, so it is tried only when the change really goes on. A cut-off
  // change not yet salvaged, without --force, has refuse true and force false: the record stays
  // for pak salvage and the step fails below.
  if (use == ArchiveUse::Change && goesOn && (!refuse || force) && RemoveIfUnused(change.recordPath))
    host.SayAbout(change.recordPath, "removed: the change goes on over the archive as it stands");
  if (refuse) {
    // The step stays done here, so the reading command goes on after the warning.
    if (use == ArchiveUse::Read) {
      host.SayAbout(shown, "warning: going on with the archive as its header stands; what it shows may "
                           "be wrong (pak check names the entries at risk, pak salvage keeps the intact ones)");
    } else if (force) {
      host.SayAbout(shown, "changing it as it stands, as --force asks; the entries at risk stay at risk");
    } else {
      step = Step::Failed(shown + ": not changed: write its intact entries into a new archive first with "
                                  "pak salvage " + shown + " NEW.pak, or give --force to change it as it stands");
    }
  }
  // Moved out last, since the code above still reads it; the caller receives the finding even when
  // the step has failed.
  if (found != nullptr) *found = std::move(change);
  return step;
}

Step FaceArchive(ConsoleHost& host, const std::string& shown, ArchiveUse use, bool force) {
  if (Step present = ArchivePresent(shown); !present.done()) return present;
  const std::string full = FullPath(shown);
  if (Step faced = FaceCutOffChange(host, full, shown, use, force); !faced.done()) return faced;
  // Reached only when the steps before let the command go on; a changing command does not name
  // leftovers here.
  if (use == ArchiveUse::Read) SayLeftoversBeside(host, full);
  return Step::Done();
}

}  // namespace pakcli
