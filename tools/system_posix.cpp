// The console host's system part on POSIX systems.
#include <csignal>
#include <filesystem>
#include <sys/ioctl.h>
#include <unistd.h>

#include "hostlib/path_forms.h"
#include "platform/posix/ansi_names.h"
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

bool AnsiArguments(int argc, char** argv, std::vector<std::string>* arguments,
                   std::string* refused) {
  arguments->clear();
  for (int i = 1; i < argc; ++i) {
    std::string argument;
    if (!posix_layer::Utf8ToAnsi(argv[i], &argument)) {
      *refused = argv[i];
      return false;
    }
    arguments->push_back(argument);
  }
  return true;
}

std::string TerminalText(const std::string& text) { return posix_layer::AnsiToUtf8(text); }

const std::size_t TerminalCharacterMost = 3;  // every character of Windows-1252 lies below U+10000

char* PutTerminalCharacter(char* out, char c) {
  if (static_cast<unsigned char>(c) < 0x80) {
    *out++ = c;
    return out;
  }
  for (const char byte : posix_layer::AnsiToUtf8(std::string(1, c))) *out++ = byte;
  return out;
}

std::string FullPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(LocalPath(path), ec).lexically_normal();
  std::string full;
  // A folder whose name the code page cannot hold is named as given.
  if (ec || !AnsiPath(absolute, &full)) full = path;
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  return full;
}

bool WriteText(std::FILE* stream, const char* text, std::size_t length) {
  return std::fwrite(text, 1, length, stream) == length;
}
