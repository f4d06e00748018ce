// AddRecord: the counts of an add, call by call.
#include "tools/commands/add_record.h"

namespace pakcli {

// The totals are saved, not zeroed, because they run across all calls, while the set of copied
// names covers one call only.
void AddRecord::CallBegins() {
  addedBeforeCall_ = counts_.added;
  replacedBeforeCall_ = counts_.replaced;
  addedInCall_.clear();
}

void AddRecord::Told(const MessageEvent& message) {
  // Duplicate is a kind that LeftOut lists without setting leftOutByName_.
  if (message.id == pak::MsgDuplicateName) LeftOut(message.subject, SkipKind::Duplicate);
}

void AddRecord::Added(const std::string& name) {
  ++counts_.added;
  addedInCall_.insert(name);
}

void AddRecord::ForgetCopiesOfCall() {
  addedInCall_.clear();
  // Going back to the saved totals keeps what earlier calls did: with 5 added before the call and
  // 2 during it, 7 becomes 5 again, not 0.
  counts_.added = addedBeforeCall_;
  counts_.replaced = replacedBeforeCall_;
}

bool AddRecord::SourceFailed(const FailedSource& failed) {
  // A second failure before TakeFailedSource runs overwrites the first.
  failedSource_ = failed;
  sourceFailed_ = true;
  return true;
}

bool AddRecord::TakeFailedSource(FailedSource* failed) {
  if (!sourceFailed_) return false;
  // Cleared because the move empties failedSource_: a second take returns false and leaves *failed
  // untouched.
  sourceFailed_ = false;
  *failed = std::move(failedSource_);
  return true;
}

void AddRecord::LeftOut(const std::string& shown, SkipKind kind) {
  // Nothing resets the flag, not even ForgetCopiesOfCall, so one such file marks the whole
  // command.
  if (kind != SkipKind::NotRegular && kind != SkipKind::Duplicate && kind != SkipKind::TooLong)
    leftOutByName_ = true;
  switch (kind) {
    case SkipKind::NotRegular: counts_.notRegular.push_back(shown); break;
    case SkipKind::Duplicate: counts_.duplicates.push_back(shown); break;
    case SkipKind::Unreadable: counts_.unreadable.push_back(shown); break;
    case SkipKind::NotInCodePage: counts_.notInCodePage.push_back(shown); break;
    case SkipKind::Backslash: counts_.backslash.push_back(shown); break;
    case SkipKind::NotAdded: counts_.notAdded.push_back(shown); break;
    case SkipKind::PathTooLong: counts_.pathTooLong.push_back(shown); break;
    case SkipKind::TooLong: counts_.tooLong.push_back(shown); break;
  }
}

}  // namespace pakcli
