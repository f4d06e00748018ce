// ChangeTracker: the plug-in's progress, step by step, held against the
// removals of the record. A removal shows "deleting: NAME", moves the run of
// kept data behind that record, and steps by the record's size; the old
// directory area is removed without a text or a step, so its run may move
// at any moment after the step in front of it.
#include "tools/host/change_tracker.h"

#include <cstring>

namespace pakcli {

namespace {

// Each event of a change is one moment at which the tests may stop pak.
struct EventMark {
  ~EventMark() { PauseAtChangeEvent(); }
};

}  // namespace

ChangeTracker::ChangeTracker(ChangeRecord* record, RecordFile* file)
    : record_(record), file_(file), blockOffset_(ProgressBlockOffset(*record)) {
  Plan();
}

void ChangeTracker::Plan() {
  if (dataOrder_.empty()) dataOrder_ = record_->DataOrder();
  const std::vector<bool> marks = record_->RemovalMarks();
  order_ = record_->RemovalOrder(dataOrder_, marks);
  runHoldsData_.assign(order_.size() + 1, false);
  std::uint32_t removals = 0;
  for (std::uint32_t r : dataOrder_) {
    if (marks[r]) ++removals;
    else if (removals != 0 && record_->directory[r].size.get() != 0) runHoldsData_[removals - 1] = true;
  }
}

bool ChangeTracker::RunMoves(std::uint32_t index) const {
  return index < order_.size() && runHoldsData_[index];
}

bool ChangeTracker::Silent(std::uint32_t index) const {
  return index < order_.size() && order_[index] == record_->directory.size();
}

void ChangeTracker::TotalSet() {
  const EventMark mark;
  if (record_->progress.phase == ChangePhase::Prepared) RemovalBegins();
}

void ChangeTracker::RemovalAnnounced() {
  const EventMark mark;
  const ChangePhase phase = record_->progress.phase;
  if (phase != ChangePhase::Uncertain && phase != ChangePhase::Whole) RemovalBegins();
}

void ChangeTracker::RemovalBegins() {
  ChangeProgress& p = record_->progress;
  p.phase = ChangePhase::Removing;
  p.position = 0;
  p.moving = Silent(0);
  Save();
}

void ChangeTracker::AddingFiles() {
  const EventMark mark;
  ChangeProgress& p = record_->progress;
  if (record_->kind != ChangeKind::Add || p.phase == ChangePhase::Uncertain) return;
  // Behind a removal, or where nothing is replaced (then the removal of the
  // old directory area alone came first), the plug-in writes the new header
  // before this text; otherwise the copy behind the end begins.
  if (removalTextSeen_ || record_->removed.empty()) {
    p.phase = ChangePhase::Whole;
    p.moving = false;
  } else {
    p.phase = ChangePhase::Copying;
    p.moving = false;
  }
  Save();
}

void ChangeTracker::Adding(const std::string&) {
  const EventMark mark;
  ChangeProgress& p = record_->progress;
  if (removalTextSeen_ || p.phase == ChangePhase::Whole || p.phase == ChangePhase::Uncertain) return;
  // Another file goes behind the end: nothing moved since the last one.
  if (p.phase != ChangePhase::Copying) {
    p.phase = ChangePhase::Copying;
    p.moving = false;
    Save();
  }
}

void ChangeTracker::Deleting(const std::string& name) {
  const EventMark mark;
  ChangeProgress& p = record_->progress;
  if (p.phase == ChangePhase::Whole || p.phase == ChangePhase::Uncertain) return;
  removalTextSeen_ = true;
  if (p.phase != ChangePhase::Removing) {
    p.phase = ChangePhase::Removing;
    p.position = 0;
    p.moving = false;
  }
  // A second text without a step between, or a name that is not the next
  // foreseen removal's, means the removal is not the one the record holds.
  if (p.moving && !Silent(p.position)) return Unforeseen();
  std::uint32_t next = p.position;
  while (Silent(next)) ++next;
  if (next >= order_.size()) return Unforeseen();
  const pak::PakEntry& entry = record_->directory[order_[next]];
  const std::size_t length = pak::EntryNameLength(entry);
  if (name.size() > length || std::memcmp(entry.name + length - name.size(), name.data(), name.size()) != 0)
    return Unforeseen();
  p.position = next;
  p.moving = true;
  confirmed_ = next;
  // Until a run that holds data moves, the last progress written still says
  // where every byte is.
  if (RunMoves(next)) Save();
}

void ChangeTracker::Step(std::uint32_t amount, bool stopping) {
  const EventMark mark;
  ChangeProgress& p = record_->progress;
  if (p.phase == ChangePhase::Copying) {
    ++copied_;
    if (stopping) {
      // The copy ends behind this file; only the entries that the copied
      // files replace are removed.
      p.copiedFiles = copied_;
      Plan();
      Save();
    }
    // The removal may begin at once when the old directory area comes
    // first: its run moves without a text.
    if (Silent(0) && RunMoves(0)) {
      p.phase = ChangePhase::Removing;
      p.position = 0;
      p.moving = true;
      Save();
    }
    return;
  }
  if (p.phase != ChangePhase::Removing || !p.moving || Silent(p.position)) return;
  if (amount != record_->directory[order_[p.position]].size.get()) return Unforeseen();
  const std::uint32_t done = p.position++;
  p.moving = Silent(p.position);
  // Behind the walk the plug-in writes its new directory (and an add its
  // new data) where removed records lay: the record must call them removed
  // by then, even when no run behind them held data.
  const bool walkEnds = p.position == order_.size() || (p.moving && p.position + 1 == order_.size());
  if (RunMoves(done) || (p.moving && RunMoves(p.position)) || walkEnds) Save();
}

void ChangeTracker::StopConfirmed() {
  const EventMark mark;
  ChangeProgress& p = record_->progress;
  if (p.phase != ChangePhase::Removing) return;
  p.moving = false;
  // Nothing behind the stop moves: the removals not reached stay planned
  // but keep their places, as at a position past every run.
  Save();
}

void ChangeTracker::Unforeseen() {
  ChangeProgress& p = record_->progress;
  p.phase = ChangePhase::Uncertain;
  p.position = confirmed_;
  p.moving = false;
  Save();
}

void ChangeTracker::Save() {
  if (broken_) return;
  if (!file_->WriteAt(blockOffset_, EncodeProgress(record_->progress))) {
    broken_ = true;
    error_ = file_->error();
  }
}

}  // namespace pakcli
