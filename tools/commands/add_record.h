// What the calls of an add did, counted from what the plug-in showed: the
// summary of pak add and the files each call copied.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/host/call_observer.h"

namespace pakcli {

// What the calls of an add did, counted from what the plug-in showed.
struct AddCounts {
  unsigned added = 0;     // files copied into the archive
  unsigned replaced = 0;  // entries removed because an added file replaced them
  unsigned deleted = 0;   // entries removed by a deletion (add --update --delete-missing)
  std::vector<std::string> tooLong;     // files left out for their long names
  std::vector<std::string> duplicates;  // files left out as duplicates
  std::vector<std::string> notRegular;  // neither files nor folders, or links to folders
  std::vector<std::string> unreadable;  // files that do not open for reading
  std::vector<std::string> notInCodePage;  // names the ANSI code page cannot hold, as shown
  std::vector<std::string> backslash;   // names that hold a '\'
  std::vector<std::string> pathTooLong;    // files whose paths the plug-in cannot take
  std::vector<std::string> notAdded;    // files that a failure kept out
};

class AddRecord final : public CallObserver {
 public:
  const AddCounts& counts() const { return counts_; }
  // A file was left out by name for a reason that fails the command: all
  // but what is no regular file, a duplicate and a name too long, which are
  // said and counted only.
  bool leftOutByName() const { return leftOutByName_; }
  // The last call copied the file it was handed under `name`.
  bool AddedInCall(const std::string& name) const { return addedInCall_.count(name) != 0; }
  // A call that returned FALSE left the archive as it was: the files it
  // copied and the entries it removed on the way count for nothing.
  void ForgetCopiesOfCall();
  // The changes of every call count for nothing: the archive stays as it
  // was (a --safe copy that did not take its place).
  void ForgetChanges() { counts_.added = counts_.replaced = counts_.deleted = 0; }
  // The source at which the last call stopped, if it stopped at one; its
  // message was held back for the command to name it. Taken once.
  bool TakeFailedSource(FailedSource* failed);
  // A call of this command left `shown` out as a duplicate name.
  bool NotedAsDuplicate(const std::string& shown) const {
    return notes_.count({pak::MsgDuplicateName, shown}) != 0;
  }
  // A call of this command left `shown` out as a duplicate or for its long name.
  bool NotedAsLeftOut(const std::string& shown) const {
    return NotedAsDuplicate(shown) || notes_.count({pak::MsgNameTooLong, shown}) != 0;
  }

  void CallBegins() override;
  // A duplicate-name notice leaves its file out.
  void Told(const MessageEvent& message) override;
  void Added(const std::string& name) override;
  void Removed(bool replaced) override { ++(replaced ? counts_.replaced : counts_.deleted); }
  void LeftOut(const std::string& shown, SkipKind kind) override;
  bool SourceFailed(const FailedSource& failed) override;
  bool FirstNote(pak::MessageId id, const std::string& shown) override {
    return notes_.emplace(id, shown).second;
  }

 private:
  AddCounts counts_;
  std::set<std::string> addedInCall_;  // the files the call copied, as handed over
  unsigned addedBeforeCall_ = 0;       // counts_ when the call began
  unsigned replacedBeforeCall_ = 0;
  bool sourceFailed_ = false;
  bool leftOutByName_ = false;
  FailedSource failedSource_;
  // The long-name and duplicate notes said so far, by message and file.
  std::set<std::pair<pak::MessageId, std::string>> notes_;
};

}  // namespace pakcli
