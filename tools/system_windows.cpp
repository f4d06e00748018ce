// The console host's system part on Windows.
#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <vector>

#include "tools/system.h"

namespace {

// Answers the console host's questions about terminals, interrupts and full paths through Win32
// calls. CatchInterrupts registers this handler, which Windows runs on a thread of its own;
// RaiseInterrupt decides whether the process goes on or ends at once with code 130.
BOOL WINAPI ConsoleHandler(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (RaiseInterrupt()) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), SecondInterruptText, SecondInterruptLength,
              &written, nullptr);
    ExitProcess(130);
  }
  return TRUE;
}

// GetConsoleMode fails for a file or pipe, so a redirected stream gives false.
bool IsConsole(DWORD standardHandle) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(standardHandle), &mode) != 0;
}

}  // namespace

const char PathSeparator = '\\';

void WriteStdoutAsBytes() { _setmode(_fileno(stdout), _O_BINARY); }

bool StdinIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool StderrIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

int StderrColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
  // Both window edges are inclusive: Left 0 and Right 119 make 120 columns.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 80;
}

void CatchInterrupts() { SetConsoleCtrlHandler(ConsoleHandler, TRUE); }

std::string FullPath(const std::string& path) {
  // The ANSI call, so that names keep the code page the plug-in works in.
  std::vector<char> full(MAX_PATH);
  for (;;) {
    const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()),
                                          full.data(), nullptr);
    if (length == 0) return path;
    // On success length leaves out the terminator and stays below the buffer size; otherwise it is
    // the size needed, so the loop grows the buffer and asks again.
    if (length < full.size()) {
      std::string result(full.data(), length);
      // "C:\" keeps its separator; every other path loses a trailing one.
      while (result.size() > 3 && (result.back() == '\\' || result.back() == '/'))
        result.pop_back();
      return result;
    }
    full.resize(length + 1);
  }
}
