// JudgeChange: each record's place in the removal's walk decides where its
// bytes are. The removal takes the removed records in data order; behind
// each it moves the run of kept records up to the next one down by every
// byte removed so far. So a kept record in front of the first removal never
// moves, one in a run whose move has ended lies lower by the bytes removed
// in front of it, one in the run that was moving is at risk, and one further
// on is where it was.
#include "tools/reader/change_verdicts.h"

namespace pakcli {

namespace {

const char Moving[] = "its bytes were being moved when the change was cut off";
const char Restarted[] =
    "the system has started anew since: which of the moved bytes reached the disk is unknown";
const char Unforeseen[] = "the plug-in's removal went otherwise than the record foresaw";
const char Outside[] = "its place would lie outside the file";

}  // namespace

ChangeVerdicts JudgeChange(const ChangeRecord& record, bool restarted, std::uint64_t fileSize) {
  ChangeVerdicts verdicts;
  const ChangeProgress& progress = record.progress;
  if (progress.phase == ChangePhase::Whole && !restarted) {
    verdicts.wholeByHeader = true;
    return verdicts;
  }
  const std::uint32_t n = static_cast<std::uint32_t>(record.directory.size());
  verdicts.entries.resize(n);
  const bool nothingMoved =
      !restarted && (progress.phase == ChangePhase::Prepared || progress.phase == ChangePhase::Copying);
  const std::uint32_t done = progress.position;  // removals whose run is in place

  const std::vector<bool> marks = record.RemovalMarks();
  std::uint32_t removals = 0;  // removals met so far in data order
  std::uint64_t removedBytes = 0;
  for (std::uint32_t r : record.DataOrder()) {
    if (r == n) {  // the old directory area
      ++removals;
      removedBytes += record.header.dirLength;
      continue;
    }
    const pak::PakEntry& entry = record.directory[r];
    EntryVerdict& verdict = verdicts.entries[r];
    verdict.record = r;
    verdict.offset = entry.offset.get();
    const std::uint32_t size = entry.size.get();
    if (marks[r]) {
      verdict.planned = true;
      const std::uint32_t index = removals++;  // its place among the removals
      removedBytes += size;
      if (nothingMoved) {
        verdict.state = EntryState::Intact;
      } else if (restarted) {
        verdict.state = EntryState::AtRisk;
        verdict.why = Restarted;
      } else if (progress.phase == ChangePhase::Uncertain) {
        verdict.state = index < done ? EntryState::Removed : EntryState::AtRisk;
        verdict.why = Unforeseen;
      } else if (progress.phase == ChangePhase::Whole || index < done ||
                 (index == done && progress.moving)) {
        verdict.state = EntryState::Removed;
      } else {
        verdict.state = EntryState::Intact;
      }
      if (size == 0 && verdict.state == EntryState::AtRisk) verdict.state = EntryState::Intact;
      if (verdict.state == EntryState::Intact && !pak::RangeInside(fileSize, verdict.offset, size)) {
        verdict.state = EntryState::AtRisk;
        verdict.why = Outside;
      }
      continue;
    }
    // A kept record: in the run behind removal `removals - 1`, or in front of all.
    const bool uncertain = progress.phase == ChangePhase::Uncertain && !restarted;
    if (size == 0 || nothingMoved || (removals == 0 && !(uncertain && done == 0))) {
      // Empty entries hold no bytes to lose; data in front of the first
      // removal never moves, unless the first removal itself is unknown.
      verdict.state = EntryState::Intact;
    } else if (removals == 0) {
      verdict.state = EntryState::AtRisk;
      verdict.why = Unforeseen;
    } else if (restarted) {
      verdict.state = EntryState::AtRisk;
      verdict.why = Restarted;
    } else {
      const std::uint32_t run = removals - 1;
      if (uncertain) {
        // Only runs whose end the next foreseen removal confirmed.
        if (run < done) {
          verdict.offset = static_cast<std::uint32_t>(verdict.offset - removedBytes);
        } else {
          verdict.state = EntryState::AtRisk;
          verdict.why = Unforeseen;
        }
      } else if (progress.phase == ChangePhase::Whole || run < done) {
        verdict.offset = static_cast<std::uint32_t>(verdict.offset - removedBytes);
      } else if (run == done && progress.moving) {
        verdict.state = EntryState::AtRisk;
        verdict.why = Moving;
      }
    }
    if (verdict.state == EntryState::Intact && !pak::RangeInside(fileSize, verdict.offset, size)) {
      verdict.state = EntryState::AtRisk;
      verdict.why = Outside;
    }
  }
  for (const EntryVerdict& verdict : verdicts.entries)
    if (verdict.state == EntryState::AtRisk) ++verdicts.atRisk;
  return verdicts;
}

}  // namespace pakcli
