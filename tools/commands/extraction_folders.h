// The folders of an extraction, call by call: the temporary folder the
// plug-in writes into, with the note beside it, what a failed move left, the
// target this command made, and the entry at which the writer failed.
#pragma once

#include <memory>
#include <string>

#include "tools/host/call_folders.h"
#include "tools/system/record_file.h"

namespace pakcli {

class ConsoleHost;

// Tells through `host` that `subject`, a path of pak's own in an extraction
// (a folder or note that stays, a folder that cannot be made), `text`, for
// the system's `reason`; the command fails for it.
void TellFolderFailure(ConsoleHost& host, const std::string& subject, const std::string& text,
                       const std::string& reason);

class ExtractionFolders final : public CallFolders {
 public:
  // What a call leaves that cannot be removed is said through `host`.
  explicit ExtractionFolders(ConsoleHost& host) : host_(host) {}

  // Whether the plug-in stopped at an entry that it could not write.
  bool writerFailed() const { return writerFailed_; }
  // The entry at which the writer failed is to be asked for again; it was
  // not named.
  bool failedEntryAgain() const { return failedEntryAgain_; }
  // `target` (host form) is a folder that this command made; a move into it
  // while it holds nothing but the temporary folder puts that folder in its
  // place.
  void TargetMadeForThisCommand(const std::string& target) { freshTarget_ = target; }

  void CallBegins() override;
  void CallEnds() override;
  void TemporaryFolderIs(const std::string& directory) override;
  const std::string& temporaryFolder() const override { return tempDirectory_; }
  bool MakeDirectory(const std::string& directory) override;
  void TreeRemoved() override { madeDirectory_.clear(); }
  bool MovedInPlace(const std::string& source, const std::string& target, std::string* from) override;
  void MoveLeft(const std::string& source) override { leftOver_ = source; }
  WriterFailure WriterFailed(pak::MessageId id, const std::string& entry) override;

 private:
  // Why the writer could not write `entry` below the temporary folder.
  std::string WriterFailureReason(pak::MessageId id, const std::string& entry) const;
  void DropExtractionNote();
  // Removes `folder` (host form), a folder of this call, with what is in
  // it; says so, with the system's reason, when it stays.
  void RemoveFolderOfCall(const std::string& folder, const std::string& what);

  ConsoleHost& host_;
  bool writerFailed_ = false;
  bool failedEntryAgain_ = false;
  std::string tempDirectory_;
  // The directory MakeDirectory made or found last, until a tree is moved or
  // removed: an extraction asks for the folder of every entry in turn.
  std::string madeDirectory_;
  std::string madeError_;  // why MakeDirectory could not make the last folder asked for
  std::string incompleteFile_;  // the one the writer could not write whole, until the move
  std::string leftOver_;     // a temporary directory the move did not empty
  std::string aside_;        // the target's own folder, renamed beside it by a move in its place
  std::string freshTarget_;  // a target folder this command made, until a move fills it
  // Beside the temporary folder, held while the call lives; let go, and
  // left on disk, with a temporary folder that cannot be removed, so that
  // the next extraction into the target takes both for what a cut-off run
  // left.
  std::unique_ptr<RecordFile> extractionNote_;
  std::string extractionNotePath_;
};

}  // namespace pakcli
