// ConsoleHost: the host services of the console program.
#include "tools/host/console_host.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "hostlib/directory_work.h"
#include "hostlib/path_forms.h"
#include "hostlib/wildcard_mask.h"
#include "tools/host/change_tracker.h"
#include "tools/host/extraction_notes.h"
#include "tools/host/plugin_messages.h"
#include "tools/host/terminal_questions.h"
#include "tools/host/selections.h"
#include "tools/plan/extraction_plan.h"
#include "tools/plan/name_warnings.h"
#include "tools/plan/safe_copy_names.h"
#include "tools/system/failure_reasons.h"
#include "tools/system/fresh_target.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// A name in host form as pak shows names: '/' between components.
std::string Shown(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

// A plug-in text as a clause behind "pak: SUBJECT: ": its first word in lower
// case, and no full stop at the end of a one-line text.
std::string Clause(std::string text) {
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      std::islower(static_cast<unsigned char>(text[1])))
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  if (text.find('\n') == std::string::npos && !text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Takes `prefix` off the front of `text`; false when it is not there.
// A path in host form without the separators at its end.
std::string TrimmedHostPath(std::string path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

// Removes the empty folders below `folder`, deepest first.
void RemoveEmptyFoldersBelow(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> folders;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path());
  for (auto at = folders.rbegin(); at != folders.rend(); ++at)
    if (std::filesystem::is_empty(*at, ec)) std::filesystem::remove(*at, ec);
}

bool TakePrefix(const char* text, pak::MessageId id, std::string* rest) {
  const char* const prefix = PluginMessageText(id);
  const std::size_t length = std::strlen(prefix);
  if (std::strncmp(text, prefix, length) != 0) return false;
  rest->assign(text + length);
  return true;
}

}  // namespace

std::string PathTooLong() {
  return "the path is longer than the " + std::to_string(PluginPathMost) + " characters the plug-in can take";
}

ConsoleHost::ConsoleHost(const HostOptions& options)
    : options_(options), stdinTerminal_(StdinIsTerminal()), progress_(options.quiet) {}

bool ConsoleHost::StopRequested() {
  if (TakeInterrupt()) interrupted_ = true;
  return interrupted_;
}

void ConsoleHost::Say(const std::string& text) {
  progress_.Clear();
  PrintErr("pak: %s\n", TerminalText(text).c_str());
}

void ConsoleHost::SayShown(const std::string& text) {
  progress_.Clear();
  PrintErr("pak: %s\n", text.c_str());
}

void ConsoleHost::SayAbout(const std::string& subject, const std::string& text) {
  Say(subject.empty() ? text : subject + ": " + text);
}

void ConsoleHost::SayArchiveDoesNotOpen(const std::string& archive, const std::string& reason) {
  const std::string text = Clause(PluginMessageText(pak::MsgCannotOpenPak));
  SayAbout(archive, reason.empty() ? text : text + " (" + reason + ")");
  failed_ = true;
}

Step ConsoleHost::SayPending(const Step& step) {
  if (!step.say().empty()) Say(step.say());
  return step.Said();
}

void ConsoleHost::BeginCall(const std::string& trace, const CallScope& scope) {
  if (options_.verbose) Say(trace);
  scope_ = scope;
  callFailure_.clear();
  if (observer_ != nullptr) observer_->CallBegins();
  lastProgressName_.clear();
  lastProgressAdds_ = lastProgressDeletes_ = lastProgressExtracts_ = false;
  writerFailed_ = false;
  failedEntryAgain_ = false;
  tempDirectory_.clear();
  madeDirectory_.clear();
}

void ConsoleHost::SkippedSource(const std::string& shown, const std::string& reason, SkipKind kind) {
  if (kind == SkipKind::NotInCodePage) {
    SayShown(shown + ": " + TerminalText(reason));
  } else {
    SayAbout(shown, reason);
  }
  if (observer_ != nullptr) observer_->LeftOut(shown, kind);
  // A duplicate and what is no regular file are said and counted, and fail nothing.
  if (kind == SkipKind::Duplicate || kind == SkipKind::NotRegular) return;
  sourcesLeftOut_ = true;
}

void ConsoleHost::SkippedDuplicate(const std::string& shown) {
  if (observer_ != nullptr && !observer_->FirstNote(pak::MsgDuplicateName, shown)) return;
  std::string notice = PluginMessageText(pak::MsgDuplicateName);
  while (!notice.empty() && notice.front() == '\n') notice.erase(0, 1);
  SkippedSource(shown, Clause(notice), SkipKind::Duplicate);
}

void ConsoleHost::NotDelivered(const std::string& entry, const std::string& reason) {
  SayAbout(entry, "not extracted: " + reason);
  if (observer_ != nullptr) observer_->NotDelivered();
  failed_ = true;
}

void ConsoleHost::EndCall() {
  if (!tempDirectory_.empty()) KeepOnEnd(tempDirectory_);
  if (!leftOver_.empty()) {
    RemoveTree(leftOver_);
    leftOver_.clear();
  }
  DropExtractionNote();
  scope_ = CallScope{};
}

void ConsoleHost::DropExtractionNote() {
  if (!extractionNote_.held()) return;
  extractionNote_.RemoveAndRelease();
  KeepOnEnd(extractionNotePath_);
}

const SourceItem* ConsoleHost::SourceOfFailure() const {
  if (scope_.sources == nullptr) return nullptr;
  if (!lastProgressName_.empty()) return scope_.sources->Find(lastProgressName_);
  // Refused before the first file was copied: the file that does not open.
  return scope_.sources->FirstNotOpening();
}

std::string ConsoleHost::ShownSource(const std::string& name) const {
  const SourceItem* item = scope_.sources ? scope_.sources->Find(name) : nullptr;
  return item ? item->shown : Shown(name);
}

std::string ConsoleHost::SubjectOf(pak::MessageId id, const std::string& name) const {
  switch (id) {
    case pak::MsgCannotCreateTargetDirectory:
    case pak::MsgCannotCreateTargetFile:
    case pak::MsgCannotWriteTargetFile:
      return lastProgressName_.empty() ? scope_.archive : scope_.entryBase + lastProgressName_;
    case pak::MsgCannotObtainTempName:
    case pak::MsgCannotCreateTempDirectory:
      return scope_.target;
    case pak::MsgNameTooLong:
    case pak::MsgDuplicateName: {
      // Asked about the name the enumerator has just handed over.
      const SourceItem* item = scope_.sources ? scope_.sources->Last() : nullptr;
      return item ? item->shown : name;
    }
    case pak::MsgCannotOpenSource:
    case pak::MsgCannotReadSource: {
      const SourceItem* item = SourceOfFailure();
      if (item != nullptr) return item->shown;
      return lastProgressName_.empty() ? scope_.archive : Shown(lastProgressName_);
    }
    case pak::MsgUserBreak:
      return std::string();
    default:
      return scope_.archive;
  }
}

int ConsoleHost::OnShowMessage(const char* text, const char* caption, int style) {
  progress_.Clear();
  const RecognisedMessage message = RecogniseMessage(text);
  if (message.id == pak::MsgCannotOpenSource || message.id == pak::MsgCannotReadSource) {
    // The caller names the file as left out and goes on with the others.
    const SourceItem* item = SourceOfFailure();
    if (item != nullptr && observer_ != nullptr && observer_->SourceFailed(FailedSource{*item, message.id}))
      return 1;
  }
  const std::string subject = message.id != pak::MsgNone ? SubjectOf(message.id, message.name) : Text(caption);
  if ((message.id == pak::MsgNameTooLong || message.id == pak::MsgDuplicateName) &&
      observer_ != nullptr && !observer_->FirstNote(message.id, subject)) {
    // Said in an earlier call of this add; a long name was to be skipped then.
    return style == StyleQuestion ? AnswerYes : 1;
  }
  std::string clause = Clause(message.body);
  if ((message.id == pak::MsgCannotCreateTargetFile ||
       message.id == pak::MsgCannotCreateTargetDirectory ||
       message.id == pak::MsgCannotWriteTargetFile) && !tempDirectory_.empty()) {
    writerFailed_ = true;
    // A folder whose name ends in a dot or space is one that Windows writes
    // without them: the entry is asked for again from inside that folder,
    // where it goes in as Windows writes its name.
    const std::size_t slash = lastProgressName_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : lastProgressName_.substr(0, slash);
    failedEntryAgain_ = message.id != pak::MsgCannotWriteTargetFile && NamesFollowWindows &&
                        WindowsRefusal(folder).empty() && AsWindowsWrites(folder) != folder;
    if (failedEntryAgain_) return 1;
    if (observer_ != nullptr) observer_->NotDelivered();
    clause += WriterFailureReason(message.id);
  }
  const std::string reason = ReasonFor(message.id, subject);
  // The reason goes behind the first line of a text of several.
  if (!reason.empty()) clause.insert(std::min(clause.find('\n'), clause.size()), " (" + reason + ")");
  if (style == StyleQuestion) return Ask(subject, clause, message.id);
  if (message.id == pak::MsgDuplicateName && observer_ != nullptr) observer_->LeftOut(subject, SkipKind::Duplicate);
  SayAbout(subject, clause);
  if (style == StyleError) {
    failed_ = true;
    // A reason about the archive names it: the files it keeps out are not
    // what failed.
    const std::string line = clause.substr(0, clause.find('\n'));
    if (callFailure_.empty())
      callFailure_ = reason.empty() ? line : subject == scope_.archive ? subject + ": " + line : reason;
  }
  return 1;
}

std::string ConsoleHost::ReasonFor(pak::MessageId id, const std::string& subject) const {
  std::error_code ec;
  switch (id) {
    case pak::MsgCannotOpenPak: {
      const std::string why = WhyFileDoesNotOpen(scope_.archive);
      if (!why.empty() || std::filesystem::exists(LocalPath(scope_.archive), ec)) return why;
      // A missing archive is made in its folder.
      const std::filesystem::path folder = std::filesystem::absolute(LocalPath(scope_.archive), ec).parent_path();
      std::string ansi;
      return AnsiPath(folder, &ansi) ? WhyFolderTakesNoFile(ansi) : std::string();
    }
    case pak::MsgCannotObtainTempName:
    case pak::MsgCannotCreateTempDirectory:
      return WhyFolderTakesNoFile(tempDirectory_.empty() ? scope_.target : tempDirectory_);
    case pak::MsgCannotOpenSource:
      return WhyFileDoesNotOpen(subject);
    case pak::MsgCannotResize: {
      // Offsets are signed 32-bit where the plug-in resizes the file.
      const std::uintmax_t size = std::filesystem::file_size(LocalPath(scope_.archive), ec);
      if (!ec && static_cast<double>(size) + lastSpaceAsked_ >= 2147483648.0)
        return "the archive would reach 2 GiB, the most a PAK archive can hold";
      // Growing the file takes its space at once: a disk that filled since
      // the check refuses it.
      const std::filesystem::path folder =
          std::filesystem::absolute(LocalPath(scope_.archive), ec).parent_path();
      std::string ansi;
      const double available = AnsiPath(folder, &ansi) ? FreeSpaceAt(ansi) : -1;
      if (available >= 0 && available < lastSpaceAsked_) return "the disk is full";
      return std::string();
    }
    default:
      return std::string();
  }
}

// Extraction writes into a fresh temporary directory of its own, so what is
// in the way there comes from the archive itself.
std::string ConsoleHost::WriterFailureReason(pak::MessageId id) const {
  std::error_code ec;
  const std::string writtenPath = tempDirectory_ + WrittenForm(lastProgressName_, 0, lastProgressName_.size());
  if (writtenPath.size() > PluginPathMost) return " (" + PathTooLong() + ")";
  if (NamesFollowWindows) {
    const std::string refusal = WindowsRefusal(WrittenForm(lastProgressName_, 0, lastProgressName_.size()));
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
    return " (this system cannot hold the folder's name)";
  }
  return std::string();
}

int ConsoleHost::Ask(const std::string& subject, const std::string& text, pak::MessageId id) {
  const bool confirmsStop = stopAsked_;
  stopAsked_ = false;
  const bool longName = id == pak::MsgNameTooLong;
  // The long-name question is asked once in a command; its answer stands
  // for every later long name.
  if (longName && skipAllLongNames_ && !confirmsStop) {
    if (observer_ != nullptr) observer_->LeftOut(subject, SkipKind::TooLong);
    return AnswerYes;
  }
  SayAbout(subject, text);
  int answer;
  if (confirmsStop && !(options_.answers == AnswerMode::Ask && stdinTerminal_)) {
    // The Ctrl-C was the answer already; --no must not make it be ignored.
    PrintErr("%s", "(answered yes: Ctrl-C asked to stop)\n");
    answer = AnswerYes;
  } else if (options_.answers == AnswerMode::Ask && stdinTerminal_) {
    const TerminalAnswer given =
        longName ? AskOnTerminal("[y]es skip it and every later long name, [N]o stop ",
                               AnswerChoices::YesNoAll, confirmsStop)
                 : AskOnTerminal("[y/N] ", AnswerChoices::YesNo, confirmsStop);
    if (given == TerminalAnswer::All) skipAllLongNames_ = true;
    answer = given == TerminalAnswer::Yes || given == TerminalAnswer::All ? AnswerYes : AnswerNo;
  } else if (options_.answers == AnswerMode::Yes) {
    PrintErr("%s", "(answered yes: --yes)\n");
    answer = AnswerYes;
  } else if (options_.answers == AnswerMode::No) {
    PrintErr("%s", "(answered no: --no)\n");
    answer = AnswerNo;
  } else {
    PrintErr("%s", longName ? "(no terminal to ask: answered no, which adds nothing; --yes leaves out every"
                              " name too long and adds the rest, --no adds nothing)\n"
                            : "(no terminal to ask: answered no; give --yes or --no to choose)\n");
    answer = AnswerNo;
  }
  if (confirmsStop && answer == AnswerNo) interrupted_ = false;
  if (confirmsStop && answer == AnswerYes && tracker_ != nullptr) tracker_->StopConfirmed();
  if (longName && answer == AnswerYes) {
    if (observer_ != nullptr) observer_->LeftOut(subject, SkipKind::TooLong);
    skipAllLongNames_ = true;
  }
  // No to the long-name question stops the whole call.
  if (longName && answer == AnswerNo && !confirmsStop) {
    if (observer_ != nullptr) observer_->LeftOut(subject, SkipKind::TooLong);
    callFailure_ = "the add stopped at the name too long " + subject + " (answered no)";
  }
  return answer;
}

bool ConsoleHost::ReplaceExisting(const std::string& relative) {
  const std::string entry = scope_.entryBase + Shown(relative);
  const std::string path = TrimmedHostPath(moveTarget_) + "\\" + relative;
  // What extraction reads is never written over, whatever the answer.
  if (IsTheArchiveOrItsCopy(path)) {
    NotDelivered(entry, "the file in " + scope_.target + " is the archive being read");
    return false;
  }
  if (const std::string* earlier = observer_ != nullptr ? observer_->DeliveredAt(path) : nullptr) {
    NotDelivered(entry, *earlier + ", selected too, is extracted to the same path in " + scope_.target);
    return false;
  }
  bool replace = false;
  if (options_.existing == ExistingPolicy::Overwrite || replaceAll_) {
    replace = true;
  } else if (options_.existing == ExistingPolicy::Skip) {
    SayAbout(entry, "kept the file that is already in " + scope_.target);
    return false;
  } else if (options_.answers == AnswerMode::Yes) {
    replace = true;
  } else if (options_.answers == AnswerMode::Ask && stdinTerminal_ && !refuseAll_) {
    SayAbout(entry, "a file of this name is already in " + scope_.target + "; replace it?");
    switch (AskOnTerminal("[y]es, [N]o, [a]ll, n[o]ne ", AnswerChoices::YesNoAllNone, false)) {
      case TerminalAnswer::All:
        replaceAll_ = true;
        replace = true;
        break;
      case TerminalAnswer::Yes:
        replace = true;
        break;
      case TerminalAnswer::None:
        refuseAll_ = true;
        break;
      case TerminalAnswer::No:
        break;
    }
  }
  if (replace) {
    // The entry takes the place of the file and not its read-only mark:
    // said for every such file.
    if (IsReadOnlyFile(path)) {
      SayAbout(entry, "replacing the read-only file in " + scope_.target);
      AllowReplacing(path);
    } else if (options_.verbose) {
      SayAbout(entry, "replacing the file in " + scope_.target);
    }
    return true;
  }
  SayAbout(entry, "cannot create target file (it exists)");
  if (observer_ != nullptr) observer_->NotDelivered();
  failed_ = true;
  return false;
}

bool ConsoleHost::IsTheArchiveOrItsCopy(const std::string& path) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = LocalPath(path), archive = LocalPath(scope_.archive);
  if (fs::equivalent(file, archive, ec)) return true;
  std::string name, archiveName;
  return AnsiPath(file.filename(), &name) && AnsiPath(archive.filename(), &archiveName) &&
         IsSafeCopyName(name, archiveName) &&
         fs::equivalent(fs::absolute(file, ec).parent_path(), fs::absolute(archive, ec).parent_path(), ec);
}

int ConsoleHost::OnMakeDirectory(const char* path, int) {
  const std::string directory = Text(path);
  if (!madeDirectory_.empty() && directory == madeDirectory_) return 1;
  // A folder of the archive that Windows would make as something else (a
  // device, a drive) is refused; the writer's failure then says why.
  if (NamesFollowWindows && !tempDirectory_.empty() && directory.compare(0, tempDirectory_.size(), tempDirectory_) == 0 &&
      !WindowsRefusal(directory.substr(tempDirectory_.size())).empty())
    return 0;
  if (!MakeDirectoryTree(directory)) return 0;
  madeDirectory_ = directory;
  return 1;
}

int ConsoleHost::OnCheckFreeSpace(const char* directory, double bytes, const char*) {
  if (!scope_.target.empty()) {
    tempDirectory_ = Text(directory);
    RemoveOnEnd(tempDirectory_, false);
    // A note beside the temporary folder, held while this run lives, tells
    // a later extraction into the target that the folder is pak's own.
    if (!extractionNote_.held()) {
      extractionNotePath_ = ExtractionNotePath(tempDirectory_);
      // A second Ctrl-C removes it first, then the folder.
      if (extractionNote_.Create(extractionNotePath_, std::string())) RemoveOnEnd(extractionNotePath_, false);
    }
  }
  lastSpaceAsked_ = bytes;
  const double available = FreeSpaceAt(Text(directory));
  if (available < 0 || available >= bytes) return 1;
  char figures[96];
  std::snprintf(figures, sizeof figures, "%.0f bytes needed, %.0f available", bytes, available);
  SayAbout(scope_.target.empty() ? scope_.archive : scope_.target,
           std::string("not enough free space: ") + figures);
  failed_ = true;
  callFailure_ = "not enough free space";
  return 0;
}

void ConsoleHost::OnBeginProgress(const char*) { progress_.Begin(); }

void ConsoleHost::OnSetProgressTotal(double total) {
  if (tracker_ != nullptr) tracker_->TotalSet();
  progress_.SetTotal(total);
}

void ConsoleHost::OnSetProgressText(const char* text) {
  const char* const line = text != nullptr ? text : "";
  lastProgressAdds_ = lastProgressDeletes_ = false;
  // Lines that name an entry or a file name it in full.
  pak::MessageId prefix = pak::MsgNone;
  if (TakePrefix(line, pak::MsgExtractingPrefix, &lastProgressName_)) {
    prefix = pak::MsgExtractingPrefix;
    lastProgressExtracts_ = true;
  } else if (TakePrefix(line, pak::MsgDeletingPrefix, &lastProgressName_)) {
    prefix = pak::MsgDeletingPrefix;
    lastProgressDeletes_ = true;
  } else if (TakePrefix(line, pak::MsgAddingPrefix, &lastProgressName_)) {
    prefix = pak::MsgAddingPrefix;
    lastProgressAdds_ = true;
  }
  if (tracker_ != nullptr) {
    if (prefix == pak::MsgDeletingPrefix) tracker_->Deleting(lastProgressName_);
    else if (prefix == pak::MsgAddingPrefix) tracker_->Adding(lastProgressName_);
    else if (std::strcmp(line, PluginMessageText(pak::MsgAddingFiles)) == 0) tracker_->AddingFiles();
    else if (std::strcmp(line, PluginMessageText(pak::MsgDeletingOverwritten)) == 0) tracker_->RemovalAnnounced();
  }
  // Only a shown line needs its names as pak shows them.
  if (options_.quiet) return;
  if (prefix == pak::MsgNone) {
    progress_.Show(line);
  } else {
    progress_.Show(PluginMessageText(prefix) + (prefix == pak::MsgAddingPrefix
                                                    ? ShownSource(lastProgressName_)
                                                    : scope_.entryBase + lastProgressName_));
  }
}

int ConsoleHost::OnStepProgress(DWORD amount) {
  progress_.Advance(amount);
  // The entry of the last line is done: an added file is in the archive, and
  // during an add a removed entry is one that a file replaces.
  if (observer_ != nullptr) {
    if (lastProgressAdds_) observer_->Added(lastProgressName_);
    if (lastProgressDeletes_) observer_->Removed(scope_.sources != nullptr);
  }
  if (lastProgressExtracts_) {
    if (observer_ != nullptr)
      observer_->Written(WrittenForm(lastProgressName_, 0, lastProgressName_.size()),
                         scope_.entryBase + lastProgressName_);
    if (NamesFollowWindows) {
      const std::string shown = scope_.entryBase + lastProgressName_;
      const std::string read = NameAsWritten(shown);
      const std::string written = AsWindowsWrites(read);
      if (read != shown)
        SayAbout(shown, "written as " + Shown(written) + " (code page " + std::to_string(AnsiCodePage()) +
                            " reads its bytes as another name)");
      else if (written != shown)
        SayAbout(shown, "written as " + Shown(written) + " (Windows drops a trailing dot or space)");
    }
  }
  lastProgressAdds_ = lastProgressDeletes_ = lastProgressExtracts_ = false;
  // A change whose record cannot be kept current stops as a Ctrl-C stops it.
  const bool recordBroken = tracker_ != nullptr && tracker_->broken() && !trackerFailureSaid_;
  if (recordBroken) {
    trackerFailureSaid_ = true;
    SayAbout(scope_.archive, "cannot keep the change record current (" + tracker_->error() +
                                 "); stopping the change where the archive stays whole");
    failed_ = true;
  }
  const bool stop = TakeInterrupt() || recordBroken;
  if (tracker_ != nullptr) tracker_->Step(amount, stop);
  if (stop) {
    interrupted_ = true;
    stopAsked_ = true;
    return 0;
  }
  stopAsked_ = false;
  progress_.Draw();
  return 1;
}

void ConsoleHost::OnEndProgress() {
  progress_.End();
  stopAsked_ = false;
}

void ConsoleHost::OnRemoveDirectoryTree(const char* directory) {
  madeDirectory_.clear();
  RemoveTree(Text(directory));
}

int ConsoleHost::OnMoveTree(const char* source, const char* target, const char*, const char*) {
  madeDirectory_.clear();
  moveTarget_ = Text(target);
  // The folder that the writer made for an entry it then could not write
  // holds nothing: it stays out of the target.
  if (writerFailed_) RemoveEmptyFoldersBelow(LocalPath(Text(source)));
  if (!freshTarget_.empty() && TrimmedHostPath(Text(target)) == TrimmedHostPath(freshTarget_)) {
    freshTarget_.clear();
    // The temporary folder takes the target's place only in a target that
    // holds nothing else: the note goes first.
    DropExtractionNote();
    if (MoveInPlaceOfTarget(Text(source), Text(target))) {
      NoteDelivered(MoveReport{});
      return 1;
    }
  }
  MoveReport report;
  const bool moved = MoveTreeInto(
      Text(source), Text(target),
      [this](const std::string& relative) {
        return ReplaceExisting(relative) ? ExistingFile::Replace : ExistingFile::Keep;
      },
      &report);
  for (const std::string& relative : report.failed)
    SayAbout(relative.empty() ? scope_.archive : scope_.entryBase + Shown(relative),
             "cannot move the extracted file into " + scope_.target);
  for (const BlockedItem& blocked : report.blocked)
    NotDelivered(scope_.entryBase + Shown(blocked.relative),
                 blocked.folderInTheWay
                     ? "a folder is in the way in " + scope_.target
                     : "the file " + Shown(blocked.inTheWay) + " in " + scope_.target +
                           " is in the way of its folder");
  NoteDelivered(report);
  if (moved) return 1;
  // Told the truth, the plug-in leaves the temporary directory; the call's
  // end removes it, so that none stays in the target.
  failed_ = true;
  leftOver_ = Text(source);
  return 0;
}

void ConsoleHost::NoteDelivered(const MoveReport& report) {
  std::set<std::string> stayed(report.kept.begin(), report.kept.end());
  stayed.insert(report.failed.begin(), report.failed.end());
  for (const BlockedItem& blocked : report.blocked) stayed.insert(blocked.relative);
  if (observer_ != nullptr) observer_->Moved(moveTarget_, stayed);
}

void ConsoleHost::OnCompileMask(char* slot, const char* mask) {
  CompileWildcardMask(slot, mask);
}

int ConsoleHost::OnMatchMask(const char* name, const char* slot, int hasDot) {
  return MatchWildcardMask(name, slot, hasDot) ? 1 : 0;
}

void* ConsoleHost::OnAllocMemory(DWORD bytes) {
  if (!nameBlockUsed_ && bytes <= sizeof nameBlock_) {
    nameBlockUsed_ = true;
    return nameBlock_;
  }
  return std::malloc(bytes ? bytes : 1);
}

void ConsoleHost::OnFreeMemory(void* memory) {
  if (memory == nameBlock_) {
    nameBlockUsed_ = false;
    return;
  }
  std::free(memory);
}

}  // namespace pakcli
