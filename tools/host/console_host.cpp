// ConsoleHost: the host services of the console program.
#include "tools/host/console_host.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "hostlib/directory_work.h"
#include "hostlib/path_forms.h"
#include "hostlib/wildcard_mask.h"
#include "tools/host/change_tracker.h"
#include "tools/host/plugin_messages.h"
#include "tools/host/terminal_questions.h"
#include "tools/host/selections.h"
#include "tools/plan/extraction_plan.h"
#include "tools/plan/name_warnings.h"
#include "tools/plan/safe_copy_names.h"
#include "tools/system/failure_reasons.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

// A null pointer gives an empty string, because building a std::string from null is undefined; the
// callbacks pass their C strings through here.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// A name in host form as pak shows names: '/' between components.
std::string Shown(std::string name) {
  // `name` is a copy, so the caller keeps the host form: "docs\a.txt" comes back as "docs/a.txt".
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

// A plug-in text as a clause behind "pak: SUBJECT: ": its first word in lower
// case, and no full stop at the end of a one-line text.
std::string Clause(std::string text) {
  // The second letter must be lower case, so "Cannot open" becomes "cannot open" while a word in
  // capitals such as "PAK" stays. The casts matter: the character tests are undefined for a
  // negative char.
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      std::islower(static_cast<unsigned char>(text[1])))
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  if (text.find('\n') == std::string::npos && !text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Takes `prefix` off the front of `text`; false when it is not there.
bool TakePrefix(const char* text, pak::MessageId id, std::string* rest) {
  // `rest` is written only on a match. OnSetProgressText passes lastProgressName_ itself, so a
  // line without the prefix leaves the earlier name in place.
  const char* const prefix = PluginMessageText(id);
  const std::size_t length = std::strlen(prefix);
  if (std::strncmp(text, prefix, length) != 0) return false;
  rest->assign(text + length);
  return true;
}

// A message of the host about `subject`, a notice unless it is told a failure.
MessageEvent About(const std::string& subject, const std::string& text) {
  MessageEvent message;
  message.subject = subject;
  message.text = text;
  return message;
}

// The host's message in the words of the plug-in's message `id`.
MessageEvent InWordsOf(pak::MessageId id, const std::string& subject, const std::string& reason) {
  MessageEvent message = About(subject, Clause(PluginMessageText(id)));
  message.id = id;
  message.reason = reason;
  return message;
}

// An entry that the extraction does not deliver, named with why.
MessageEvent Undelivered(MessageEvent message) {
  message.notDelivered = true;
  // The failure has no text of its own, but its presence is what makes Tell report it to the
  // command's record.
  message.failure = CallFailure{};
  return message;
}

}  // namespace

std::string PathTooLong() {
  return "the path is longer than the " + std::to_string(PluginPathMost) + " characters the plug-in can take";
}

// Whether stdin is a terminal is asked once, here; Ask and ReplaceExisting both go by the stored
// answer.
ConsoleHost::ConsoleHost(const HostOptions& options)
    : options_(options), stdinTerminal_(StdinIsTerminal()), progress_(options.quiet) {}

// A Ctrl-C taken here is gone from TakeInterrupt, so it is recorded as a stop at once; later calls
// then get their true from the record. Without a record, only the call that takes it returns true.
bool ConsoleHost::StopRequested() {
  const bool taken = TakeInterrupt();
  if (taken) Stopped();
  return taken || (outcomes_ != nullptr && outcomes_->stopped());
}

void ConsoleHost::Failed(const CallFailure& failure) {
  if (outcomes_ != nullptr) outcomes_->Failed(failure);
}

void ConsoleHost::Stopped() {
  if (outcomes_ != nullptr) outcomes_->Stopped();
}

void ConsoleHost::Say(const std::string& text) {
  // The progress line is cleared first so that the message does not run into it. The text goes
  // through "%s", so a percent sign in a file name is printed as it is.
  progress_.Clear();
  PrintErr("pak: %s\n", TerminalText(text).c_str());
}

void ConsoleHost::SayShown(const std::string& text) {
  progress_.Clear();
  PrintErr("pak: %s\n", text.c_str());
}

void ConsoleHost::SayAbout(const std::string& subject, const std::string& text) {
  Say(MessageLine(About(subject, text)));
}

// The text is said first, then the observer hears of it, and a failure is recorded last. Without
// an observer or a record, the message is still said.
void ConsoleHost::Tell(const MessageEvent& message) {
  Say(MessageLine(message));
  if (observer_ != nullptr) observer_->Told(message);
  if (message.failure) Failed(*message.failure);
}

void ConsoleHost::SayArchiveDoesNotOpen(const std::string& archive, const std::string& reason) {
  MessageEvent message = InWordsOf(pak::MsgCannotOpenPak, archive, reason);
  message.failure = CallFailure{};
  Tell(message);
}

// `step` is const, so the caller has to go on with the returned one, or the same text may be said
// again.
Step ConsoleHost::SayPending(const Step& step) {
  if (!step.say().empty()) Say(step.say());
  return step.Said();
}

// Must come before the plug-in call, since SubjectOf, ReasonFor and ReplaceExisting read the scope
// set here. The scope holds only a pointer to the sources, which must stay valid until EndCall.
// The answers for long names and for existing files are not reset: they hold for later calls too.
void ConsoleHost::BeginCall(const std::string& trace, const CallScope& scope) {
  if (options_.verbose) Say(trace);
  scope_ = scope;
  if (outcomes_ != nullptr) outcomes_->CallBegins();
  if (observer_ != nullptr) observer_->CallBegins();
  // Without this, an error before the first progress line would be blamed on the last file of the
  // previous call.
  lastProgressName_.clear();
  lastProgressAdds_ = lastProgressDeletes_ = lastProgressExtracts_ = false;
  if (folders_ != nullptr) folders_->CallBegins();
}

void ConsoleHost::SkippedSource(const std::string& shown, const std::string& reason, SkipKind kind) {
  // Only the reason is converted here: `shown` is already in the terminal's form, and Say would
  // convert it a second time.
  if (kind == SkipKind::NotInCodePage) {
    SayShown(MessageLine(About(shown, TerminalText(reason))));
  } else {
    SayAbout(shown, reason);
  }
  if (observer_ != nullptr) observer_->LeftOut(shown, kind);
}

void ConsoleHost::SkippedDuplicate(const std::string& shown) {
  // A duplicate that the observer has already noted is passed over entirely, without a message or
  // a second LeftOut.
  if (observer_ != nullptr && !observer_->FirstNote(pak::MsgDuplicateName, shown)) return;
  // Leading line breaks are taken off below, before Clause, which looks at the first two
  // characters and would otherwise leave the capital.
  std::string notice = PluginMessageText(pak::MsgDuplicateName);
  while (!notice.empty() && notice.front() == '\n') notice.erase(0, 1);
  SkippedSource(shown, Clause(notice), SkipKind::Duplicate);
}

void ConsoleHost::NotDelivered(const std::string& entry, const std::string& reason) {
  Tell(Undelivered(About(entry, "not extracted: " + reason)));
}

void ConsoleHost::EndCall() {
  // The folders finish before the scope is cleared; clearing it also drops the pointer to the
  // sources, which may not outlive the call.
  if (folders_ != nullptr) folders_->CallEnds();
  scope_ = CallScope{};
}

// Null outside an add, and also when the selection finds no match, so callers need a fallback.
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

// Chooses what a message is about from the state of the call, as most plug-in messages are not
// matched to a name here. `name` serves only the long-name and duplicate messages, when the
// selection has no last item.
std::string ConsoleHost::SubjectOf(pak::MessageId id, const std::string& name) const {
  switch (id) {
    case pak::MsgCannotCreateTargetDirectory:
    case pak::MsgCannotCreateTargetFile:
    case pak::MsgCannotWriteTargetFile:
      // With the base "docs/" and the last progress name "a.txt" the subject is "docs/a.txt";
      // before any progress line it is the archive.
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

// Recognises the plug-in's text, finds its subject and reason, and then says it or asks it. A
// question returns Ask's answer; everything else returns 1. The early returns come before Tell, so
// what they swallow is neither said nor counted as a failure.
int ConsoleHost::OnShowMessage(const char* text, const char* caption, int style) {
  progress_.Clear();
  const RecognisedMessage recognised = RecogniseMessage(text);
  // The host's own stop is no user's break: its reason was said.
  if (recognised.id == pak::MsgUserBreak && outcomes_ != nullptr && outcomes_->halted()) return 1;
  if (recognised.id == pak::MsgCannotOpenSource || recognised.id == pak::MsgCannotReadSource) {
    // The caller names the file as left out and goes on with the others.
    const SourceItem* item = SourceOfFailure();
    // True from the observer means it has taken the file over; otherwise the message goes on as an
    // ordinary error.
    if (item != nullptr && observer_ != nullptr && observer_->SourceFailed(FailedSource{*item, recognised.id}))
      return 1;
  }
  MessageEvent message;
  message.id = recognised.id;
  // A text that is not recognised has no known subject, so the caption stands in for it.
  message.subject = recognised.id != pak::MsgNone ? SubjectOf(recognised.id, recognised.name) : Text(caption);
  if ((message.id == pak::MsgNameTooLong || message.id == pak::MsgDuplicateName) &&
      observer_ != nullptr && !observer_->FirstNote(message.id, message.subject)) {
    // Said in an earlier call of this add; a long name was to be skipped then.
    return style == StyleQuestion ? AnswerYes : 1;
  }
  message.text = Clause(recognised.body);
  // Applies only while the folders know a temporary folder, which OnCheckFreeSpace tells them. If
  // they want the call asked again, nothing is said; if not, the entry is marked as not delivered
  // and their reason joins the text.
  if ((message.id == pak::MsgCannotCreateTargetFile ||
       message.id == pak::MsgCannotCreateTargetDirectory ||
       message.id == pak::MsgCannotWriteTargetFile) && folders_ != nullptr && !folders_->temporaryFolder().empty()) {
    const WriterFailure failure = folders_->WriterFailed(message.id, lastProgressName_);
    if (failure.askAgain) return 1;
    message.notDelivered = true;
    message.text += failure.reason;
  }
  // Looked up while the message is handled, since the reasons come from the present state of
  // files, folders and disk.
  message.reason = ReasonFor(message.id, message.subject);
  if (style == StyleQuestion) return Ask(message);
  // Only the error style makes the command fail; any other style that is not a question stays a
  // notice.
  if (style == StyleError) message.failure = FailureOf(message);
  Tell(message);
  return 1;
}

// Keeps the first line only. Without a reason that line is the failure; with one, a message about
// the archive gives "ARCHIVE: line", and one about anything else gives the bare reason.
CallFailure ConsoleHost::FailureOf(const MessageEvent& message) const {
  const std::string text = TextWithReason(message);
  const std::string line = text.substr(0, text.find('\n'));
  // A reason about the archive names it: the files it keeps out are not
  // what failed.
  if (message.reason.empty()) return CallFailure{line, false};
  return CallFailure{message.subject == scope_.archive ? message.subject + ": " + line : message.reason, false};
}

// An empty result means that no reason is known, and the message then stands alone. The filesystem
// calls take an error code, so a failed query does not throw into the plug-in's call.
std::string ConsoleHost::ReasonFor(pak::MessageId id, const std::string& subject) const {
  std::error_code ec;
  switch (id) {
    case pak::MsgCannotOpenPak: {
      const std::string why = WhyFileDoesNotOpen(scope_.archive);
      // An archive that exists ends here, even with an empty reason; only a missing one goes on to
      // ask about its folder. The path is made absolute for that, because a bare "a.pak" has an
      // empty parent path.
      if (!why.empty() || std::filesystem::exists(LocalPath(scope_.archive), ec)) return why;
      // A missing archive is made in its folder.
      const std::filesystem::path folder = std::filesystem::absolute(LocalPath(scope_.archive), ec).parent_path();
      std::string ansi;
      return AnsiPath(folder, &ansi) ? WhyFolderTakesNoFile(ansi) : std::string();
    }
    case pak::MsgCannotObtainTempName:
    case pak::MsgCannotCreateTempDirectory:
      // The temporary folder, once known, is the place that was really tried; until then the
      // target is the best guide.
      return WhyFolderTakesNoFile(folders_ == nullptr || folders_->temporaryFolder().empty()
                                      ? scope_.target
                                      : folders_->temporaryFolder());
    case pak::MsgCannotOpenSource:
      return WhyFileDoesNotOpen(subject);
    case pak::MsgCannotResize: {
      // Offsets are signed 32-bit where the plug-in resizes the file.
      const std::uintmax_t size = std::filesystem::file_size(LocalPath(scope_.archive), ec);
      // The sum is made in double, so it cannot wrap: 2,000,000,000 bytes plus 200,000,000 asked
      // is 2,200,000,000, over the limit of 2,147,483,648. The error check comes first because a
      // failed file_size returns the largest possible value.
      if (!ec && static_cast<double>(size) + lastSpaceAsked_ >= 2147483648.0)
        return "the archive would reach 2 GiB, the most a PAK archive can hold";
      // Growing the file takes its space at once: a disk that filled since
      // the check refuses it.
      const std::filesystem::path folder =
          std::filesystem::absolute(LocalPath(scope_.archive), ec).parent_path();
      std::string ansi;
      // -1 stands for unknown, and the test below then gives no reason rather than a wrong one.
      const double available = AnsiPath(folder, &ansi) ? FreeSpaceAt(ansi) : -1;
      if (available >= 0 && available < lastSpaceAsked_) return "the disk is full";
      return std::string();
    }
    default:
      return std::string();
  }
}

// Answers from a pending stop, an earlier long-name answer, the terminal or the options, in that
// order of weight, and then tells the outcomes, tracker and observer what the answer means.
int ConsoleHost::Ask(const MessageEvent& question) {
  // Both flags are read and cleared before anything else, so a stop is confirmed by one question
  // only and does not answer the next one.
  const bool confirmsStop = stopAsked_;
  const bool confirmsHalt = confirmsStop && haltAsked_;
  stopAsked_ = haltAsked_ = false;
  const std::string& subject = question.subject;
  if (confirmsHalt) {
    // The host's own stop is no question to the user.
    Say(MessageLine(question));
    PrintErr("%s", "(answered yes: the change cannot go on)\n");
    if (tracker_ != nullptr) tracker_->StopConfirmed();
    return AnswerYes;
  }
  const bool longName = question.id == pak::MsgNameTooLong;
  // The long-name question is asked once in a command; its answer stands
  // for every later long name.
  if (longName && skipAllLongNames_ && !confirmsStop) {
    if (observer_ != nullptr) observer_->LeftOut(subject, SkipKind::TooLong);
    return AnswerYes;
  }
  Say(MessageLine(question));
  int answer;
  // After a Ctrl-C under --no this branch comes before the AnswerMode::No one, so the stop is
  // confirmed with yes. Only a user at a terminal in Ask mode can still take it back.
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
    // Anything but yes or all counts as no.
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
  // OnStepProgress recorded the stop before this question came, so a no has to withdraw it from
  // the record.
  if (confirmsStop && answer == AnswerNo && outcomes_ != nullptr) outcomes_->StopTakenBack();
  if (confirmsStop && answer == AnswerYes && tracker_ != nullptr) tracker_->StopConfirmed();
  if (longName && answer == AnswerYes) {
    if (observer_ != nullptr) observer_->LeftOut(subject, SkipKind::TooLong);
    // A yes from --yes counts as much as a typed one: the next long name is skipped without a
    // question.
    skipAllLongNames_ = true;
  }
  // No to the long-name question stops the whole call.
  if (longName && answer == AnswerNo && !confirmsStop) {
    // The name is told as left out on a no as well, since it does not go in either way; the
    // difference is the failure that follows.
    if (observer_ != nullptr) observer_->LeftOut(subject, SkipKind::TooLong);
    Failed(CallFailure{"the add stopped at the name too long " + subject + " (answered no)", true});
  }
  return answer;
}

// MoveTreeInto asks this for a file already in the target. The two refusals at the top come before
// the policy, so neither Overwrite nor an earlier "all" gets past them. What is refused is told
// here, so the caller need not name it again.
bool ConsoleHost::ReplaceExisting(const std::string& relative) {
  const std::string entry = scope_.entryBase + Shown(relative);
  const std::string path = TrimmedHostPath(moveTarget_) + "\\" + relative;
  // What extraction reads is never written over, whatever the answer.
  if (IsTheArchiveOrItsCopy(path)) {
    NotDelivered(entry, "the file in " + scope_.target + " is the archive being read");
    return false;
  }
  // Two selected entries can end at one path; the first one delivered stays, and the later one is
  // reported with the earlier one's name.
  if (const std::string* earlier = observer_ != nullptr ? observer_->DeliveredAt(path) : nullptr) {
    NotDelivered(entry, *earlier + ", selected too, is extracted to the same path in " + scope_.target);
    return false;
  }
  bool replace = false;
  if (options_.existing == ExistingPolicy::Overwrite || replaceAll_) {
    replace = true;
  } else if (options_.existing == ExistingPolicy::Skip) {
    // Told without a failure: keeping the file is what this policy asks for.
    Tell(About(entry, "kept the file that is already in " + scope_.target));
    return false;
  } else if (options_.answers == AnswerMode::Yes) {
    // Reached only when the policy is neither Overwrite nor Skip. After an earlier "none", under
    // --no or without a terminal, `replace` stays false and the refusal at the end applies.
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
      Tell(About(entry, "replacing the read-only file in " + scope_.target));
      // Done only once the replacement is decided, so a file that is kept also keeps its read-only
      // mark.
      AllowReplacing(path);
    } else if (options_.verbose) {
      Tell(About(entry, "replacing the file in " + scope_.target));
    }
    return true;
  }
  Tell(Undelivered(InWordsOf(pak::MsgCannotCreateTargetFile, entry, "it exists")));
  return false;
}

bool ConsoleHost::IsTheArchiveOrItsCopy(const std::string& path) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = LocalPath(path), archive = LocalPath(scope_.archive);
  // Compares the files themselves, not their spelling, so another path to the same file is caught.
  // A query that fails, as for a missing file, counts as no match.
  if (fs::equivalent(file, archive, ec)) return true;
  std::string name, archiveName;
  // For a copy, the name must fit the archive's name and both must lie in the same folder; a file
  // of such a name elsewhere may be replaced. The paths are made absolute because a bare name has
  // an empty parent.
  return AnsiPath(file.filename(), &name) && AnsiPath(archive.filename(), &archiveName) &&
         IsSafeCopyName(name, archiveName) &&
         fs::equivalent(fs::absolute(file, ec).parent_path(), fs::absolute(archive, ec).parent_path(), ec);
}

int ConsoleHost::OnMakeDirectory(const char* path, int) {
  const std::string directory = Text(path);
  // Folders that are kept for an extraction decide for themselves; otherwise the whole tree is
  // made directly.
  if (folders_ != nullptr) return folders_->MakeDirectory(directory) ? 1 : 0;
  return MakeDirectoryTree(directory) ? 1 : 0;
}

int ConsoleHost::OnCheckFreeSpace(const char* directory, double bytes, const char*) {
  // Only an extraction has a target, and there the directory checked is the temporary folder,
  // which the later write errors and reasons depend on.
  if (!scope_.target.empty() && folders_ != nullptr) folders_->TemporaryFolderIs(Text(directory));
  // Kept even when the check passes: ReasonFor needs it to explain a resize that fails afterwards.
  lastSpaceAsked_ = bytes;
  const double available = FreeSpaceAt(Text(directory));
  // Unknown space, a negative figure, does not hold up the call, and an exact fit passes: 1000
  // needed with 1000 available returns 1.
  if (available < 0 || available >= bytes) return 1;
  char figures[96];
  std::snprintf(figures, sizeof figures, "%.0f bytes needed, %.0f available", bytes, available);
  MessageEvent refused = About(scope_.target.empty() ? scope_.archive : scope_.target,
                               std::string("not enough free space: ") + figures);
  refused.failure = CallFailure{"not enough free space", true};
  Tell(refused);
  return 0;
}

void ConsoleHost::OnBeginProgress(const char*) { progress_.Begin(); }

void ConsoleHost::OnSetProgressTotal(double total) {
  if (tracker_ != nullptr) tracker_->TotalSet();
  progress_.SetTotal(total);
}

// Sorts each line by its prefix and keeps the name behind it. OnStepProgress uses that name and
// the flags to tell what was finished, and SubjectOf uses the name for errors.
void ConsoleHost::OnSetProgressText(const char* text) {
  const char* const line = text != nullptr ? text : "";
  lastProgressAdds_ = lastProgressDeletes_ = false;
  // Lines that name an entry or a file name it in full.
  pak::MessageId prefix = pak::MsgNone;
  // For "adding: a.txt" the first two tests fail and the third leaves "a.txt" in
  // lastProgressName_. A line with no known prefix keeps the former name.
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
  // The tracker is told before the quiet check below, so the change record follows the work even
  // when no progress is shown.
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
    // An added file is shown as the user's source; the other names are entries, so they get the
    // base inside the archive.
    progress_.Show(PluginMessageText(prefix) + (prefix == pak::MsgAddingPrefix
                                                    ? ShownSource(lastProgressName_)
                                                    : scope_.entryBase + lastProgressName_));
  }
}

// Credits the finished entry, then decides whether the work goes on: 1 to continue, 0 to stop. A
// stop sets flags that make the next question its confirmation.
int ConsoleHost::OnStepProgress(DWORD amount) {
  progress_.Advance(amount);
  // The entry of the last line is done: an added file is in the archive, and
  // during an add a removed entry is one that a file replaces.
  if (observer_ != nullptr) {
    if (lastProgressAdds_) observer_->Added(lastProgressName_);
    // True tells the observer that the removal is part of an add, which is when the scope has
    // sources.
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
      // At most one notice is said, the code page first. For "docs/readme." that reads back
      // unchanged, the second test reports that it was written as "docs/readme".
      if (read != shown)
        Tell(About(shown, "written as " + Shown(written) + " (code page " + std::to_string(AnsiCodePage()) +
                              " reads its bytes as another name)"));
      else if (written != shown)
        Tell(About(shown, "written as " + Shown(written) + " (Windows drops a trailing dot or space)"));
    }
  }
  // Cleared once credited, so further steps without a new progress line do not count the same
  // entry twice.
  lastProgressAdds_ = lastProgressDeletes_ = lastProgressExtracts_ = false;
  // A change whose record cannot be kept current stops as a Ctrl-C stops it,
  // and fails.
  const bool recordBroken = tracker_ != nullptr && tracker_->broken() && !trackerFailureSaid_;
  if (recordBroken) {
    trackerFailureSaid_ = true;
    SayAbout(scope_.archive, "cannot keep the change record current (" + tracker_->error() +
                                 "); stopping the change where the archive stays whole");
  }
  // Taken even when the record is broken, so the Ctrl-C is used up here; the halt then goes first
  // and is what gets recorded.
  const bool interrupted = TakeInterrupt();
  const bool stop = interrupted || recordBroken;
  // The tracker hears of every step, with the decision to stop, before the outcomes are told and
  // before the plug-in gets its answer.
  if (tracker_ != nullptr) tracker_->Step(amount, stop);
  if (stop) {
    if (recordBroken) {
      if (outcomes_ != nullptr)
        outcomes_->Halted(CallFailure{"the change record cannot be kept current (" + tracker_->error() + ")", true});
    } else {
      Stopped();
    }
    stopAsked_ = true;
    haltAsked_ = recordBroken;
    return 0;
  }
  // The work goes on, so a later question must not be taken for the confirmation of an old stop.
  stopAsked_ = haltAsked_ = false;
  progress_.Draw();
  return 1;
}

void ConsoleHost::OnEndProgress() {
  progress_.End();
  // A stop that no question has confirmed ends with the progress, or it would answer a question of
  // the next call.
  stopAsked_ = haltAsked_ = false;
}

void ConsoleHost::OnRemoveDirectoryTree(const char* directory) {
  // The folders are told before the tree is gone.
  if (folders_ != nullptr) folders_->TreeRemoved();
  RemoveTree(Text(directory));
}

// Set first, as ReplaceExisting and NoteDelivered both build on moveTarget_. The folders may have
// the files in place already; if not, they can change `from`, and the tree is moved from there.
int ConsoleHost::OnMoveTree(const char* source, const char* target, const char*, const char*) {
  moveTarget_ = Text(target);
  std::string from = Text(source);
  if (folders_ != nullptr && folders_->MovedInPlace(Text(source), Text(target), &from)) {
    // An empty report says that no entry stayed out.
    NoteDelivered(MoveReport{});
    return 1;
  }
  MoveReport report;
  const bool moved = MoveTreeInto(
      from, Text(target),
      [this](const std::string& relative) {
        return ReplaceExisting(relative) ? ExistingFile::Replace : ExistingFile::Keep;
      },
      &report);
  for (std::size_t i = 0; i < report.failed.size(); ++i) {
    // An empty name stands for the move as a whole. It is told without a failure of its own; the
    // `failed` and `failedWhy` lists run in step, so one index serves both.
    if (report.failed[i].empty()) {
      MessageEvent message = About(scope_.archive, "cannot move the extracted files into " + scope_.target);
      message.reason = report.failedWhy[i];
      Tell(message);
    } else {
      NotDelivered(scope_.entryBase + Shown(report.failed[i]),
                   "cannot move it into " + scope_.target + " (" + report.failedWhy[i] + ")");
    }
  }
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
  Failed();
  // The folders get the directory that still holds files, so that they can remove it at the end of
  // the call.
  if (folders_ != nullptr) folders_->MoveLeft(from);
  return 0;
}

void ConsoleHost::NoteDelivered(const MoveReport& report) {
  // Kept, failed and blocked entries all count as staying out: kept "a", failed "b" and blocked
  // "c" give the set a, b, c. A name in two lists appears once.
  std::set<std::string> stayed(report.kept.begin(), report.kept.end());
  stayed.insert(report.failed.begin(), report.failed.end());
  for (const BlockedItem& blocked : report.blocked) stayed.insert(blocked.relative);
  if (observer_ != nullptr) observer_->Moved(moveTarget_, stayed);
}

// The compiled form goes into the caller's slot, which OnMatchMask reads later; the host keeps
// nothing of the mask.
void ConsoleHost::OnCompileMask(char* slot, const char* mask) {
  CompileWildcardMask(slot, mask);
}

int ConsoleHost::OnMatchMask(const char* name, const char* slot, int hasDot) {
  return MatchWildcardMask(name, slot, hasDot) ? 1 : 0;
}

void* ConsoleHost::OnAllocMemory(DWORD bytes) {
  // A request of 40 bytes gets the block if it is free. One of 65 bytes, or a second before the
  // first is freed, goes to malloc.
  if (!nameBlockUsed_ && bytes <= sizeof nameBlock_) {
    nameBlockUsed_ = true;
    return nameBlock_;
  }
  // malloc(0) may return null, which would look like a lack of memory, so at least one byte is
  // asked for.
  return std::malloc(bytes ? bytes : 1);
}

void ConsoleHost::OnFreeMemory(void* memory) {
  // The block is part of this object and must not reach std::free; its address tells it apart from
  // heap memory. Null goes on to std::free, which ignores it.
  if (memory == nameBlock_) {
    nameBlockUsed_ = false;
    return;
  }
  std::free(memory);
}

}  // namespace pakcli
