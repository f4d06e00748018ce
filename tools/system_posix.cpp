// The console host's system part on POSIX systems.
#include <csignal>
#include <filesystem>
#include <sys/ioctl.h>
#include <unistd.h>

#include "tools/system.h"

namespace {

void InterruptHandler(int) {
  if (RaiseInterrupt()) {
    const ssize_t ignored = write(STDERR_FILENO, SecondInterruptText, SecondInterruptLength);
    (void)ignored;
    _exit(130);
  }
}

}  // namespace

const char PathSeparator = '/';

void WriteStdoutAsBytes() {}

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int StderrColumns() {
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = InterruptHandler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a Ctrl-C at a question ends the wait for the answer.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A closed stderr or stdout must not end the process in the middle of
  // changing an archive; the failed write is simply lost.
  signal(SIGPIPE, SIG_IGN);
}

bool AnsiArguments(int argc, char** argv, std::vector<std::string>* arguments, std::string*) {
  arguments->assign(argv + 1, argv + argc);
  return true;
}

std::string FullPath(const std::string& path) {
  std::error_code ec;
  std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) full = path;
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  return full;
}
