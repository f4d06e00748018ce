// The console's side of the host interface: messages and questions on the
// terminal, the progress display on stderr, and the real directory work.
#pragma once

#include <string>

#include "plugin/host/host_interface.h"

// How questions (style 2) are answered.
enum class AnswerMode { Ask, Yes, No };

struct HostOptions {
  AnswerMode answers = AnswerMode::Ask;
  bool quiet = false;  // no progress output
};

class ConsoleHost : public HostServices {
 public:
  explicit ConsoleHost(const HostOptions& options);
  ConsoleHost(const ConsoleHost&) = delete;
  ConsoleHost& operator=(const ConsoleHost&) = delete;

  // A StepProgress returned the stop request of a Ctrl-C, and the user did
  // not take it back.
  bool interrupted() const { return interrupted_; }
  // Something went wrong that the plug-in's result may not show: an error
  // message, a refused free-space check, files the move left behind.
  bool failed() const { return failed_; }
  // Records a Ctrl-C that came between two calls of the plug-in, where no
  // StepProgress could take it.
  void MarkInterrupted() { interrupted_ = true; }
  // A message of the console host itself, shown like the plug-in's.
  void Say(const std::string& text);

  // The host services. Each pauses the platform layer's fault switch while it runs.
  int WINAPI ShowMessage(const char* text, const char* caption, int style) override;
  int WINAPI MakeDirectory(const char* path, int flag) override;
  int WINAPI CheckFreeSpace(const char* directory, double bytes, const char* caption) override;
  void WINAPI BeginProgress(const char* caption) override;
  void WINAPI SetProgressTotal(double total) override;
  void WINAPI SetProgressText(const char* text) override;
  int WINAPI StepProgress(DWORD amount) override;
  void WINAPI EndProgress() override;
  void WINAPI RemoveDirectoryTree(const char* directory) override;
  int WINAPI MoveTree(const char* source, const char* target, const char* sourceAgain,
                      const char* archiveName) override;
  void WINAPI CompileMask(char* slot, const char* mask) override;
  int WINAPI MatchMask(const char* name, const char* slot, int hasDot) override;
  void WINAPI Reserved12() override;
  void* WINAPI AllocMemory(DWORD bytes) override;
  void WINAPI FreeMemory(void* memory) override;

 private:
  int Ask(const char* text, const char* caption);
  int AskTerminal(bool confirmsStop);
  void DrawBar();
  void ClearBar();

  HostOptions options_;
  bool barMode_;        // stderr is a terminal: one redrawn line
  bool stdinTerminal_;
  bool interrupted_ = false;
  bool failed_ = false;
  // The last StepProgress asked to stop: the next question confirms that stop.
  bool stopAsked_ = false;

  bool progressOpen_ = false;
  bool barShown_ = false;
  double total_ = 0;
  double done_ = 0;
  std::string progressText_;
};
