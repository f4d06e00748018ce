// The system-dependent part of the console host, for Windows and for POSIX.
#include "tools/system.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <csignal>
#include <filesystem>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// Written by the Ctrl-C handler (a signal handler natively, a thread of the
// console on Windows), taken by StepProgress.
std::atomic<int> interruptPending{0};
// A handler can interrupt the very thread that is using the flag; if the atomic used a lock, the
// handler could then wait for it forever.
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free state");

// An array and not a pointer, so that sizeof gives the handlers the length at compile time; they
// subtract 1 for the closing zero.
const char SecondInterruptText[] = "\npak: second Ctrl-C, stopping at once\n";

}  // namespace

// Reading and clearing are one atomic step, so a Ctrl-C arriving in between is not lost. Once the
// request is taken, the next Ctrl-C counts as a first one again.
bool TakeInterrupt() { return interruptPending.exchange(0) != 0; }
bool InterruptPending() { return interruptPending.load() != 0; }

#ifdef _WIN32

namespace {

// F is deduced from the field that receives the address, so each entry point gets its own function
// type without a cast at the call.
template <typename F>
bool FindExport(HMODULE module, const char* name, F* entry, std::string* error) {
  FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) {
    *error = std::string("pak.dll does not export ") + name;
    return false;
  }
  *entry = reinterpret_cast<F>(reinterpret_cast<void*>(address));
  return true;
}

// Returning TRUE stops Windows from going on to its default handler, which would end the process.
// Other events get FALSE and are passed on.
BOOL WINAPI ConsoleHandler(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // exchange returns the old value: the first press finds 0 and only leaves the request, while a
  // second one before TakeInterrupt finds 1 and ends the process with 130, the usual 128 + SIGINT
  // (2).
  if (interruptPending.exchange(1) != 0) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), SecondInterruptText, sizeof SecondInterruptText - 1,
              &written, nullptr);
    ExitProcess(130);
  }
  return TRUE;
}

// GetConsoleMode succeeds only for a console handle, so a redirected stream, file or pipe, gives
// false.
bool IsConsole(DWORD standardHandle) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(standardHandle), &mode) != 0;
}

}  // namespace

// A failure is left in error_ with loaded_ not set to true, so the caller has to look at the
// outcome before using the entry points.
Plugin::Plugin() {
  char self[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  // A return equal to the buffer size means that the path was cut short, so it is refused like a
  // failure.
  if (length == 0 || length >= sizeof self) {
    error_ = "cannot find the folder of pak.exe";
    return;
  }
  std::string path(self, length);
  const std::string::size_type slash = path.find_last_of("\\/");
  // The library is taken from the program's own folder: "C:\bin\pak.exe" gives "C:\bin\pak.dll",
  // whatever the current directory is.
  path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "pak.dll";
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return;
  }
  // Stored before the exports are looked up, so that the destructor frees the library even when
  // one of them is missing.
  module_ = module;
  EntryPoints& e = entryPoints_;
  // The chain stops at the first missing export, and error_ names that one.
  loaded_ = FindExport(module, "PAKDeleteFromArchive", &e.DeleteFromArchive, &error_) &&
            FindExport(module, "PAKListArchive", &e.ListArchive, &error_) &&
            FindExport(module, "PAKPackToArchive", &e.PackToArchive, &error_) &&
            FindExport(module, "PAKUnpackArchive", &e.UnpackArchive, &error_) &&
            FindExport(module, "PAKUnpackOneFile", &e.UnpackOneFile, &error_) &&
            FindExport(module, "PAKUnpackWholeArchive", &e.UnpackWholeArchive, &error_);
}

// The entry points lead into the library, so none may be called once this has run.
Plugin::~Plugin() {
  if (module_ != nullptr) FreeLibrary(static_cast<HMODULE>(module_));
}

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

std::string HostDiskPath(const std::string& path) {
  std::vector<char> full(MAX_PATH);
  for (;;) {
    const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()),
                                          full.data(), nullptr);
    if (length == 0) return path;
    // On success the length excludes the closing zero and is below the buffer size; otherwise it
    // is the size needed, and the loop tries again with a larger buffer.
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

#else

namespace {

// Uses only the lock-free flag, write and _exit, which are allowed in a signal handler; _exit also
// skips exit handlers and the flushing of stdio buffers.
void InterruptHandler(int) {
  if (interruptPending.exchange(1) != 0) {
    const ssize_t ignored = write(STDERR_FILENO, SecondInterruptText, sizeof SecondInterruptText - 1);
    (void)ignored;
    _exit(130);
  }
}

}  // namespace

// Here the entry points are linked in directly, so loading cannot fail and there is no module to
// free.
Plugin::Plugin()
    : entryPoints_{&PAKDeleteFromArchive, &PAKListArchive,   &PAKPackToArchive,
                   &PAKUnpackArchive,     &PAKUnpackOneFile, &PAKUnpackWholeArchive},
      loaded_(true) {}

Plugin::~Plugin() = default;

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int StderrColumns() {
  struct winsize size {};
  // A terminal may report a width of 0 when it does not know it, which counts as unknown.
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
  // A closed stderr or stdout must not end the process in the middle of
  // changing an archive; the failed write is simply lost.
  signal(SIGPIPE, SIG_IGN);
}

// The path is resolved by its text alone, without following links: "/tmp/a/../b/" becomes
// "\tmp\b", and the root stays "\".
std::string HostDiskPath(const std::string& path) {
  std::error_code ec;
  std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) full = path;
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  // Comes last, because the trimming above looks for '/'.
  for (char& c : full)
    if (c == '/') c = '\\';
  return full;
}

#endif
