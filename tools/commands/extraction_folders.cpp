// ExtractionFolders: the temporary folder of each call and the move out of it.
#include "tools/commands/extraction_folders.h"

#include <filesystem>
#include <vector>

#include "hostlib/directory_calls.h"
#include "hostlib/directory_work.h"
#include "hostlib/path_forms.h"
#include "tools/host/console_host.h"
#include "tools/host/extraction_notes.h"
#include "tools/host/message_event.h"
#include "tools/plan/extraction_plan.h"
#include "tools/plan/name_warnings.h"
#include "tools/system/fresh_target.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

// Removes the empty folders below `folder`, deepest first.
void RemoveEmptyFoldersBelow(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> folders;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path());
  for (auto at = folders.rbegin(); at != folders.rend(); ++at)
    if (std::filesystem::is_empty(*at, ec)) DirectoryCallsInUse().removeDirectory(*at, ec);
}

// `folder` (host form) as pak names a path on disk.
std::string ShownFolder(const std::string& folder) {
  std::string shown;
  const std::filesystem::path local = LocalPath(TrimmedHostPath(folder));
  return AnsiPath(local, &shown) ? shown : local.string();
}

}  // namespace

void TellFolderFailure(ConsoleHost& host, const std::string& subject, const std::string& text,
                       const std::string& reason) {
  MessageEvent message;
  message.subject = subject;
  message.text = text;
  message.reason = reason;
  message.failure = CallFailure{};
  host.Tell(message);
}

void ExtractionFolders::CallBegins() {
  writerFailed_ = false;
  failedEntryAgain_ = false;
  incompleteFile_.clear();
  tempDirectory_.clear();
  madeDirectory_.clear();
}

void ExtractionFolders::CallEnds() {
  // The plug-in removes its temporary folder but after a failed move: what
  // stays of it, and of a move in the target's place, goes now.
  const std::string temporary = "the temporary folder of the extraction";
  if (!tempDirectory_.empty()) RemoveFolderOfCall(tempDirectory_, temporary);
  if (!leftOver_.empty() && TrimmedHostPath(leftOver_) != TrimmedHostPath(tempDirectory_))
    RemoveFolderOfCall(leftOver_, temporary);
  if (!aside_.empty()) RemoveFolderOfCall(aside_, "the folder that the move into the target put aside");
  for (const std::string* folder : {&tempDirectory_, &leftOver_, &aside_})
    if (!folder->empty()) KeepOnEnd(*folder);
  leftOver_.clear();
  aside_.clear();
  DropExtractionNote();
}

void ExtractionFolders::RemoveFolderOfCall(const std::string& folder, const std::string& what) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(LocalPath(TrimmedHostPath(folder)), ec))) return;
  const std::error_code why = RemoveTree(folder);
  if (!why) return;
  TellFolderFailure(host_, ShownFolder(folder), "cannot remove " + what, why.message());
  // A temporary folder keeps its note, made anew if it went before the
  // move, so that the next extraction into the target removes both.
  if (TrimmedHostPath(folder) != TrimmedHostPath(tempDirectory_)) return;
  if (extractionNote_ == nullptr || !extractionNote_->held()) {
    extractionNote_ = std::make_unique<RecordFile>();
    if (!extractionNote_->Create(extractionNotePath_, std::string())) {
      extractionNote_.reset();
      return;
    }
  }
  extractionNote_.reset();
  KeepOnEnd(extractionNotePath_);
  host_.SayAbout(ShownFolder(extractionNotePath_), "left with it; the next extraction into the folder removes both");
}

void ExtractionFolders::DropExtractionNote() {
  if (extractionNote_ == nullptr || !extractionNote_->held()) return;
  if (!extractionNote_->RemoveAndRelease()) {
    TellFolderFailure(host_, ShownFolder(extractionNotePath_), "cannot remove the note of the extraction's temporary folder",
                      extractionNote_->error());
  }
  extractionNote_.reset();
  KeepOnEnd(extractionNotePath_);
}

void ExtractionFolders::TemporaryFolderIs(const std::string& directory) {
  tempDirectory_ = directory;
  RemoveOnEnd(tempDirectory_, false);
  // A note beside the temporary folder, held while this run lives, tells
  // a later extraction into the target that the folder is pak's own.
  if (extractionNote_ == nullptr) {
    extractionNotePath_ = ExtractionNotePath(tempDirectory_);
    extractionNote_ = std::make_unique<RecordFile>();
    // A second Ctrl-C removes it first, then the folder.
    if (extractionNote_->Create(extractionNotePath_, std::string())) {
      RemoveOnEnd(extractionNotePath_, false);
    } else {
      // The extraction needs no note; only a cut-off run would miss it.
      host_.SayAbout(ShownFolder(extractionNotePath_),
                     "cannot make the note that marks the temporary folder as pak's (" + extractionNote_->error() +
                         "); if this run is cut off, the folder stays unmarked");
      extractionNote_.reset();
    }
  }
}

bool ExtractionFolders::MakeDirectory(const std::string& directory) {
  madeError_.clear();
  if (!madeDirectory_.empty() && directory == madeDirectory_) return true;
  // A folder of the archive that Windows would make as something else (a
  // device, a drive) is refused; the writer's failure then says why.
  if (NamesFollowWindows && !tempDirectory_.empty() && directory.compare(0, tempDirectory_.size(), tempDirectory_) == 0 &&
      !WindowsRefusal(directory.substr(tempDirectory_.size())).empty())
    return false;
  std::error_code why;
  if (!MakeDirectoryTree(directory, &why)) {
    madeError_ = why.message();
    return false;
  }
  madeDirectory_ = directory;
  return true;
}

bool ExtractionFolders::MovedInPlace(const std::string& source, const std::string& target, std::string* from) {
  madeDirectory_.clear();
  // The file that the writer could not write whole is no entry's: it goes
  // before the move, or is named where it stays. The folder that the writer
  // made for an entry it then could not write holds nothing: it stays out
  // of the target.
  if (!incompleteFile_.empty()) {
    std::error_code ec;
    DirectoryCallsInUse().removeFile(LocalPath(incompleteFile_), ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
      TellFolderFailure(host_, ShownFolder(incompleteFile_),
                        "cannot remove the file that could not be written whole; it goes into the target incomplete",
                        ec.message());
    incompleteFile_.clear();
  }
  if (writerFailed_) RemoveEmptyFoldersBelow(LocalPath(source));
  if (freshTarget_.empty() || TrimmedHostPath(target) != TrimmedHostPath(freshTarget_)) return false;
  freshTarget_.clear();
  // The temporary folder takes the target's place only in a target that
  // holds nothing else: the note goes first.
  DropExtractionNote();
  const InPlaceMove move = MoveInPlaceOfTarget(source, target);
  *from = move.from;
  aside_ = move.aside;
  return move.moved;
}

WriterFailure ExtractionFolders::WriterFailed(pak::MessageId id, const std::string& entry) {
  writerFailed_ = true;
  // The writer leaves the file it could not write whole in the temporary
  // folder, for the move.
  if (id == pak::MsgCannotWriteTargetFile && !tempDirectory_.empty())
    incompleteFile_ = tempDirectory_ + WrittenForm(entry, 0, entry.size());
  // A folder whose name ends in a dot or space is one that Windows writes
  // without them: the entry is asked for again from inside that folder,
  // where it goes in as Windows writes its name.
  const std::size_t slash = entry.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : entry.substr(0, slash);
  failedEntryAgain_ = id != pak::MsgCannotWriteTargetFile && NamesFollowWindows &&
                      WindowsRefusal(folder).empty() && AsWindowsWrites(folder) != folder;
  if (failedEntryAgain_) return WriterFailure{true, std::string()};
  return WriterFailure{false, WriterFailureReason(id, entry)};
}

// Extraction writes into a fresh temporary directory of its own, so what is
// in the way there comes from the archive itself.
std::string ExtractionFolders::WriterFailureReason(pak::MessageId id, const std::string& entry) const {
  std::error_code ec;
  const std::string writtenPath = tempDirectory_ + WrittenForm(entry, 0, entry.size());
  if (writtenPath.size() > PluginPathMost) return " (" + PathTooLong() + ")";
  if (NamesFollowWindows) {
    const std::string refusal = WindowsRefusal(WrittenForm(entry, 0, entry.size()));
    if (!refusal.empty()) return " (" + refusal + ")";
  }
  const std::filesystem::path written = LocalPath(writtenPath);
  if (id == pak::MsgCannotCreateTargetFile) {
    if (std::filesystem::is_directory(written, ec)) return " (the archive holds a folder of this name)";
    if (std::filesystem::exists(written, ec)) return " (it exists: the archive holds this name twice)";
    return " (this system cannot hold the name)";
  }
  if (id == pak::MsgCannotCreateTargetDirectory) {
    const std::filesystem::path temp = LocalPath(tempDirectory_);
    for (std::filesystem::path folder = written.parent_path();
         folder.native().size() > temp.native().size(); folder = folder.parent_path())
      if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
        return " (the archive holds a file of the name of its folder)";
    if (!madeError_.empty()) return " (" + madeError_ + ")";
    return " (this system cannot hold the folder's name)";
  }
  // A write that fails on a disk with no room left.
  if (id == pak::MsgCannotWriteTargetFile && FreeSpaceAt(tempDirectory_) == 0) return " (the disk is full)";
  return std::string();
}

}  // namespace pakcli
