// The console host's system part on Windows.
#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>

#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "hostlib/path_forms.h"

#include "tools/system/system.h"

namespace pakcli {

namespace {

// The console calls this in a thread of its own, where the end at once may
// remove what pak made.
BOOL WINAPI ConsoleHandler(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  switch (NoteInterrupt(static_cast<long long>(GetTickCount64()))) {
    case InterruptAction::SayFinishing: {
      DWORD written = 0;
      WriteFile(GetStdHandle(STD_ERROR_HANDLE), FinishingText, FinishingLength, &written, nullptr);
      break;
    }
    case InterruptAction::EndNow:
      EndAtOnce();
      break;
    case InterruptAction::None:
      break;
  }
  return TRUE;
}

bool IsConsole(DWORD standardHandle) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(standardHandle), &mode) != 0;
}

}  // namespace

const char PathSeparator = '\\';
const bool NamesFollowWindows = true;
const char ShellQuote = '"';

// No switch of system calls here: the directory work keeps its own calls.
void RouteDirectoryWork() {}

void WriteStdoutAsBytes() { _setmode(_fileno(stdout), _O_BINARY); }

bool StdoutReaderGone() {
  const DWORD error = GetLastError();
  return errno == EPIPE || error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
         error == ERROR_PIPE_NOT_CONNECTED;
}

bool StdinIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool StderrIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

int StderrColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 80;
}

void CatchInterrupts() { SetConsoleCtrlHandler(ConsoleHandler, TRUE); }

bool AnsiArguments(int argc, char** argv, std::vector<std::string>* arguments,
                   std::string* refused) {
  // The ANSI arguments of main hold a best fit of what does not map; the wide
  // command line shows it.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  arguments->assign(argv + 1, argv + argc);
  if (wide == nullptr) return true;
  bool mapped = true;
  if (count == argc) {
    for (int i = 1; i < count && mapped; ++i) {
      if (!AnsiPath(std::filesystem::path(wide[i]), &(*arguments)[static_cast<std::size_t>(i - 1)])) {
        *refused = argv[i];
        mapped = false;
      }
    }
  }
  LocalFree(wide);
  return mapped;
}

unsigned AnsiCodePage() { return GetACP(); }

std::string AnsiForMessage(const std::filesystem::path& local) {
  const std::wstring& wide = local.native();
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  // No best fit: '?' says plainly that the code page lacks the character.
  const int ansiLength = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length,
                                             nullptr, 0, "?", nullptr);
  if (ansiLength <= 0) return std::string();
  std::string ansi(static_cast<std::size_t>(ansiLength), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, &ansi[0], ansiLength, "?",
                      nullptr);
  return ansi;
}

std::string NameAsWritten(const std::string& name) {
  if (name.empty() || MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(),
                                          static_cast<int>(name.size()), nullptr, 0) != 0)
    return name;
  // LocalPath reads the bytes as the file calls do.
  return AnsiForMessage(LocalPath(name));
}

std::string TerminalName(const std::filesystem::path& local) { return AnsiForMessage(local); }

std::string TerminalText(const std::string& text) { return text; }

std::string DiskNameKey(const std::string& path) {
  std::string key = path;
  if (!key.empty()) CharLowerBuffA(&key[0], static_cast<DWORD>(key.size()));
  return key;
}

const std::size_t TerminalCharacterMost = 1;

char* PutTerminalCharacter(char* out, char c) {
  *out++ = c;
  return out;
}

namespace {

// The full path by the ANSI call, so that names keep the code page the
// plug-in works in; false when the call fails.
bool AnsiFullPath(const std::string& path, std::string* result) {
  std::vector<char> full(MAX_PATH);
  for (;;) {
    const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()),
                                          full.data(), nullptr);
    if (length == 0) return false;
    if (length < full.size()) {
      result->assign(full.data(), length);
      return true;
    }
    full.resize(length + 1);
  }
}

// The full path by the wide call, which takes paths that the ANSI call
// refuses (a full path beyond MAX_PATH).
bool WideFullPath(const std::string& path, std::string* result) {
  const std::wstring wide = LocalPath(path).native();
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return false;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, &full[0], nullptr);
  return written != 0 && written < length && AnsiPath(std::filesystem::path(full.substr(0, written)), result);
}

}  // namespace

std::string FullPath(const std::string& path) {
  std::string result;
  if (path.empty() || (!AnsiFullPath(path, &result) && !WideFullPath(path, &result))) return path;
  // "C:\" keeps its separator; every other path loses a trailing one.
  while (result.size() > 3 && (result.back() == '\\' || result.back() == '/')) result.pop_back();
  return result;
}

bool IsReadOnlyFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void AllowReplacing(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

bool WriteText(std::FILE* stream, const char* text, std::size_t length) {
  HANDLE console = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (length == 0 || !GetConsoleMode(console, &mode)) {
    // Redirected, the C runtime buffers stderr too: each message and
    // progress line goes out when it happens, as natively.
    const bool written = std::fwrite(text, 1, length, stream) == length;
    return stream == stderr ? std::fflush(stream) == 0 && written : written;
  }
  // What the stream holds goes first; then the text in UTF-16, converted
  // from the ANSI code page the console host keeps its names in.
  std::fflush(stream);
  const int wide = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  std::vector<wchar_t> buffer(static_cast<std::size_t>(wide > 0 ? wide : 1));
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), buffer.data(), wide);
  DWORD written = 0;
  return wide > 0 && WriteConsoleW(console, buffer.data(), static_cast<DWORD>(wide), &written, nullptr) != 0;
}

bool ReadDirectory(const std::filesystem::path& directory, std::vector<DirectoryItem>* items,
                   std::error_code& ec) {
  namespace fs = std::filesystem;
  // The names as the directory holds them: a path built from one that holds
  // a '\' or ':' (Wine lists such Unix names) would name another file, so
  // such an item keeps its name and no kind.
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((directory / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    ec.assign(static_cast<int>(GetLastError()), std::system_category());
    return false;
  }
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    DirectoryItem item;
    item.name = fs::path(name);
    if (name.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos) {
      items->push_back(std::move(item));
      continue;
    }
    const fs::path path = directory / item.name;
    std::error_code kindError;
    if (fs::is_directory(path, kindError)) {
      item.kind = fs::is_symlink(path, kindError) ? DirectoryItem::Kind::LinkToDirectory
                                                  : DirectoryItem::Kind::Directory;
    } else if (fs::is_regular_file(path, kindError)) {
      item.kind = DirectoryItem::Kind::File;
      item.size = fs::file_size(path, item.sizeError);
    }
    items->push_back(std::move(item));
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    ec.assign(static_cast<int>(error), std::system_category());
    return false;
  }
  ec.clear();
  return true;
}

}  // namespace pakcli
