// The console's side of the host interface: the plug-in's callbacks turned
// into message events said on the terminal, questions, the progress line on
// stderr and the real directory work. What a command keeps count of, it
// keeps itself, told through a CallObserver, and how its calls ended through
// CallOutcomes; the folders of an extraction's calls are the extraction's,
// asked through CallFolders.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hostapi/host_interface.h"
#include "hostapi/message_ids.h"
#include "hostlib/directory_work.h"
#include "hostlib/pausing_callbacks.h"
#include "tools/base/step.h"
#include "tools/host/call_folders.h"
#include "tools/host/call_observer.h"
#include "tools/host/call_outcomes.h"
#include "tools/host/message_event.h"
#include "tools/host/progress_line.h"
#include "tools/host/selections.h"

namespace pakcli {

// The longest path the plug-in takes: its path buffers hold MAX_PATH
// characters with the terminating zero.
constexpr std::size_t PluginPathMost = MAX_PATH - 1;
// Why a path is not handed to the plug-in, or why it could not write one:
// "the path is longer than the 259 characters the plug-in can take".
std::string PathTooLong();

// How questions (style 2) are answered.
class ChangeTracker;

enum class AnswerMode { Ask, Yes, No };

// What an extraction does with files that are already in the target.
enum class ExistingPolicy {
  Default,    // ask on a terminal; without one (or with --no) refuse; --yes replaces
  Overwrite,  // replace them
  Skip        // keep them and say so; no failure
};

struct HostOptions {
  AnswerMode answers = AnswerMode::Ask;
  ExistingPolicy existing = ExistingPolicy::Default;
  bool quiet = false;    // no progress output
  bool verbose = false;  // a line per plug-in call, the names behind a summary
};

// What the plug-in call under way concerns, so that its messages can name it.
struct CallScope {
  std::string archive;    // the archive as the user named it
  std::string target;     // extraction: the target directory as the user named it
  // Where the names of progress lines and of extracted files start inside the
  // archive: the current path as pak shows names, with '/' behind it.
  std::string entryBase;
  const SourceGroupSelection* sources = nullptr;  // add: the files handed over
};

class ConsoleHost : public PausingHostServices {
 public:
  explicit ConsoleHost(const HostOptions& options);
  ConsoleHost(const ConsoleHost&) = delete;
  ConsoleHost& operator=(const ConsoleHost&) = delete;

  // Takes a Ctrl-C that no StepProgress has seen, told as a stop; true when
  // the work must stop, for this one or an earlier one.
  bool StopRequested();
  // A message of the console host itself, on stderr; `text` is in the ANSI
  // code page, as every name the console host keeps.
  void Say(const std::string& text);
  // Say for text that is in the terminal's form already.
  void SayShown(const std::string& text);
  // `text` about `subject`, as "pak: SUBJECT: text".
  void SayAbout(const std::string& subject, const std::string& text);
  // Says `message`, and tells it to the observer and a failure it carries
  // to the command's record of its calls.
  void Tell(const MessageEvent& message);
  // The archive does not open, for the system's `reason` (none when empty),
  // in the words of the plug-in's MsgCannotOpenPak; the command fails.
  void SayArchiveDoesNotOpen(const std::string& archive, const std::string& reason);
  // Says what `step` still has to say, and returns it said.
  Step SayPending(const Step& step);
  // Under --verbose: a line about a plug-in call before it is made; every
  // call also sets what its messages concern.
  void BeginCall(const std::string& trace, const CallScope& scope);
  // After the call: the folders' end of it.
  void EndCall();
  // The command that keeps count of what the calls do; null for none.
  void Observe(CallObserver* observer) { observer_ = observer; }
  // The command that keeps how the calls ended; null for none.
  void Record(CallOutcomes* outcomes) { outcomes_ = outcomes; }
  // A failure of the calls, told once to that record: the host's own and
  // one of a part of the command that the calls drive (the change record).
  void Failed(const CallFailure& failure = CallFailure{});
  // The extraction that keeps the folders of the calls; null for none, and
  // the directories asked for are made as they come.
  void KeepFolders(CallFolders* folders) { folders_ = folders; }
  // A source that add leaves out, named with the reason, and told to the
  // observer. The `shown` of one whose name the code page cannot hold is in
  // the terminal's form already.
  void SkippedSource(const std::string& shown, const std::string& reason, SkipKind kind);
  // Add: `shown` is left out as a duplicate of `first`, by the plug-in's
  // rule of one add (the first file of a name goes in), with its notice.
  void SkippedDuplicate(const std::string& shown);
  // Names an entry that the extraction does not deliver, and why.
  void NotDelivered(const std::string& entry, const std::string& reason);
  const HostOptions& options() const { return options_; }
  // While a plug-in call changes an archive in place: the tracker that keeps
  // its change record current from the progress; null after the call.
  void TrackChange(ChangeTracker* tracker) {
    tracker_ = tracker;
    trackerFailureSaid_ = false;
  }

  // The host services, through the pausing slots.
 protected:
  int OnShowMessage(const char* text, const char* caption, int style) override;
  int OnMakeDirectory(const char* path, int flag) override;
  int OnCheckFreeSpace(const char* directory, double bytes, const char* caption) override;
  void OnBeginProgress(const char* caption) override;
  void OnSetProgressTotal(double total) override;
  void OnSetProgressText(const char* text) override;
  int OnStepProgress(DWORD amount) override;
  void OnEndProgress() override;
  void OnRemoveDirectoryTree(const char* directory) override;
  int OnMoveTree(const char* source, const char* target, const char* sourceAgain,
                 const char* archiveName) override;
  void OnCompileMask(char* slot, const char* mask) override;
  int OnMatchMask(const char* name, const char* slot, int hasDot) override;
  void* OnAllocMemory(DWORD bytes) override;
  void OnFreeMemory(void* memory) override;

 private:
  // A stop of the calls, told to the command's record.
  void Stopped();
  // Says `question` and answers it (6 yes, 7 no).
  int Ask(const MessageEvent& question);
  // How the call fails for the plug-in's error `message`.
  CallFailure FailureOf(const MessageEvent& message) const;
  bool ReplaceExisting(const std::string& relative);
  // True when `path` (host form) is the archive of the call, or a --safe
  // copy of it beside it.
  bool IsTheArchiveOrItsCopy(const std::string& path) const;
  // After a move: tells the observer which entries of the call stayed out
  // of the target.
  void NoteDelivered(const MoveReport& report);
  std::string SubjectOf(pak::MessageId id, const std::string& name) const;
  // The system's reason behind the plug-in's message `id` about `subject`.
  std::string ReasonFor(pak::MessageId id, const std::string& subject) const;
  std::string ShownSource(const std::string& name) const;
  // The file that a MsgCannotOpenSource or MsgCannotReadSource concerns.
  const SourceItem* SourceOfFailure() const;

  HostOptions options_;
  bool stdinTerminal_;
  ProgressLine progress_;
  // The last StepProgress asked to stop: the next question confirms that stop.
  bool stopAsked_ = false;
  // That stop was the host's own, for a failure it named.
  bool haltAsked_ = false;
  // The long-name question was answered yes: skip every later long name.
  bool skipAllLongNames_ = false;
  double lastSpaceAsked_ = 0;  // the bytes of the last free-space check
  // "all" and "none" to the question about an existing file.
  bool replaceAll_ = false;
  bool refuseAll_ = false;

  CallScope scope_;
  std::string lastProgressName_;  // the entry or file of the last progress line
  bool lastProgressAdds_ = false; // that line was "adding: "
  bool lastProgressDeletes_ = false;
  bool lastProgressExtracts_ = false;
  std::string moveTarget_;        // the target of the move under way
  CallObserver* observer_ = nullptr;
  CallOutcomes* outcomes_ = nullptr;
  CallFolders* folders_ = nullptr;

  ChangeTracker* tracker_ = nullptr;
  bool trackerFailureSaid_ = false;
  // A listing hands over one name after the other, and pak frees each before
  // the next comes: one block serves them all without the general heap.
  alignas(std::max_align_t) char nameBlock_[64];
  bool nameBlockUsed_ = false;
};

}  // namespace pakcli
