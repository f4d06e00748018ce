// ConsoleHost: the host services of the console program.
#include "tools/console_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "hostlib/directory_work.h"
#include "hostlib/path_forms.h"
#include "hostlib/wildcard_mask.h"
#include "platform/fault_pause.h"
#include "tools/system.h"

namespace {

// Each cell stands for 5 percent, and DrawBar rounds down: at 0.99 done it shows 19 '#' and one
// '.', so the bar is full only when the work is.
constexpr int BarCells = 20;

// The plug-in's texts come as C strings; a null one becomes empty here, since building a
// std::string from null is undefined.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// The files still below `source` after a merging move: those the move did not
// put over files of the same name in the target.
std::vector<std::string> FilesLeft(const std::string& source) {
  std::vector<std::string> left;
  std::error_code ec;
  const std::filesystem::path base = LocalPath(source);
  for (std::filesystem::recursive_directory_iterator it(base, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec)) left.push_back(it->path().lexically_relative(base).string());
  }
  return left;
}

}  // namespace

// The two terminals are looked up separately: stderr decides whether a bar can be redrawn in
// place, stdin whether a question can be asked. Redirecting one leaves the other's behaviour
// alone.
ConsoleHost::ConsoleHost(const HostOptions& options)
    : options_(options), barMode_(StderrIsTerminal()), stdinTerminal_(StdinIsTerminal()) {}

void ConsoleHost::Say(const std::string& text) {
  ClearBar();
  std::fprintf(stderr, "pak: %s\n", text.c_str());
}

int WINAPI ConsoleHost::ShowMessage(const char* text, const char* caption, int style) {
  const FaultPause pause;
  ClearBar();
  if (style == StyleQuestion) return Ask(text, caption);
  std::fprintf(stderr, "%s: %s\n", Text(caption).c_str(), Text(text).c_str());
  if (style == StyleError) failed_ = true;
  return 1;
}

int ConsoleHost::Ask(const char* text, const char* caption) {
  const bool confirmsStop = stopAsked_;
  stopAsked_ = false;
  std::fprintf(stderr, "%s: %s\n", Text(caption).c_str(), Text(text).c_str());
  int answer;
  if (options_.answers == AnswerMode::Ask && stdinTerminal_) {
    answer = AskTerminal(confirmsStop);
  } else if (confirmsStop) {
    // The Ctrl-C was the answer already; --no must not make it be ignored.
    std::fputs("(answered yes: Ctrl-C asked to stop)\n", stderr);
    answer = AnswerYes;
  } else if (options_.answers == AnswerMode::Yes) {
    std::fputs("(answered yes: --yes)\n", stderr);
    answer = AnswerYes;
  } else if (options_.answers == AnswerMode::No) {
    std::fputs("(answered no: --no)\n", stderr);
    answer = AnswerNo;
  } else {
    std::fputs("(no terminal to ask: answered no; give --yes or --no to choose)\n", stderr);
    answer = AnswerNo;
  }
  if (confirmsStop && answer == AnswerNo) interrupted_ = false;
  return answer;
}

int ConsoleHost::AskTerminal(bool confirmsStop) {
  for (;;) {
    std::fputs("[y/N] ", stderr);
    std::fflush(stderr);
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr) {
      std::clearerr(stdin);
      // A Ctrl-C at the question: it confirms a stop, and refuses anything else.
      const bool interrupt = confirmsStop ? TakeInterrupt() : InterruptPending();
      std::fputs(interrupt ? "(Ctrl-C)\n" : "(no answer)\n", stderr);
      return interrupt && confirmsStop ? AnswerYes : AnswerNo;
    }
    // Whatever did not fit the buffer belongs to the same answer.
    if (std::strchr(line, '\n') == nullptr) {
      int c;
      while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
      }
    }
    std::string answer(line);
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r' || answer.back() == ' '))
      answer.pop_back();
    if (answer == "y" || answer == "Y" || answer == "yes" || answer == "YES") return AnswerYes;
    if (answer.empty() || answer == "n" || answer == "N" || answer == "no" || answer == "NO")
      return AnswerNo;
  }
}

int WINAPI ConsoleHost::MakeDirectory(const char* path, int) {
  const FaultPause pause;
  return MakeDirectoryTree(Text(path)) ? 1 : 0;
}

int WINAPI ConsoleHost::CheckFreeSpace(const char* directory, double bytes, const char* caption) {
  const FaultPause pause;
  const double available = FreeSpaceAt(Text(directory));
  if (available < 0 || available >= bytes) return 1;
  ClearBar();
  std::fprintf(stderr, "%s: not enough free space in %s: %.0f bytes needed, %.0f available\n",
               Text(caption).c_str(), LocalPath(Text(directory)).string().c_str(), bytes, available);
  failed_ = true;
  return 0;
}

void WINAPI ConsoleHost::BeginProgress(const char*) {
  const FaultPause pause;
  progressOpen_ = true;
  total_ = 0;
  done_ = 0;
  progressText_.clear();
}

void WINAPI ConsoleHost::SetProgressTotal(double total) {
  const FaultPause pause;
  total_ = total;
  DrawBar();
}

void WINAPI ConsoleHost::SetProgressText(const char* text) {
  const FaultPause pause;
  progressText_ = Text(text);
  if (options_.quiet) return;
  if (barMode_) {
    DrawBar();
  } else {
    std::fprintf(stderr, "%s\n", progressText_.c_str());
  }
}

int WINAPI ConsoleHost::StepProgress(DWORD amount) {
  const FaultPause pause;
  done_ += amount;
  if (TakeInterrupt()) {
    interrupted_ = true;
    stopAsked_ = true;
    return 0;
  }
  stopAsked_ = false;
  DrawBar();
  return 1;
}

void WINAPI ConsoleHost::EndProgress() {
  const FaultPause pause;
  ClearBar();
  progressOpen_ = false;
  stopAsked_ = false;
}

void ConsoleHost::DrawBar() {
  if (!barMode_ || options_.quiet || !progressOpen_) return;
  double fraction = total_ > 0 ? done_ / total_ : 0;
  if (fraction > 1) fraction = 1;
  const int cells = static_cast<int>(fraction * BarCells);
  std::string line = "[" + std::string(cells, '#') + std::string(BarCells - cells, '.') + "] ";
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%% ", static_cast<int>(fraction * 100));
  line += percent;
  line += progressText_;
  // One column stays free so that the cursor never wraps to the next line.
  const std::size_t width = static_cast<std::size_t>(StderrColumns() - 1);
  if (line.size() > width) line.resize(width);
  line.resize(width, ' ');
  std::fprintf(stderr, "\r%s\r", line.c_str());
  std::fflush(stderr);
  barShown_ = true;
}

void ConsoleHost::ClearBar() {
  if (!barShown_) return;
  const std::size_t width = static_cast<std::size_t>(StderrColumns() - 1);
  std::fprintf(stderr, "\r%s\r", std::string(width, ' ').c_str());
  std::fflush(stderr);
  barShown_ = false;
}

void WINAPI ConsoleHost::RemoveDirectoryTree(const char* directory) {
  const FaultPause pause;
  RemoveTree(Text(directory));
}

int WINAPI ConsoleHost::MoveTree(const char* source, const char* target, const char*, const char*) {
  const FaultPause pause;
  if (MoveTreeMerging(Text(source), Text(target))) return 1;
  ClearBar();
  for (const std::string& file : FilesLeft(Text(source)))
    std::fprintf(stderr, "pak: not overwritten, already in %s: %s\n",
                 LocalPath(Text(target)).string().c_str(), file.c_str());
  std::fprintf(stderr, "pak: the extracted copies stay in %s\n",
               LocalPath(Text(source)).string().c_str());
  failed_ = true;
  return 0;
}

void WINAPI ConsoleHost::CompileMask(char* slot, const char* mask) {
  const FaultPause pause;
  CompileWildcardMask(slot, mask);
}

int WINAPI ConsoleHost::MatchMask(const char* name, const char* slot, int hasDot) {
  const FaultPause pause;
  return MatchWildcardMask(name, slot, hasDot) ? 1 : 0;
}

void WINAPI ConsoleHost::Reserved12() {
  std::fputs("pak: the plug-in called host slot 12, which has no service\n", stderr);
  std::abort();
}

void* WINAPI ConsoleHost::AllocMemory(DWORD bytes) {
  const FaultPause pause;
  return std::malloc(bytes ? bytes : 1);
}

void WINAPI ConsoleHost::FreeMemory(void* memory) {
  const FaultPause pause;
  std::free(memory);
}
