// The console host's system part on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "hostlib/path_forms.h"
#include "platform/posix/ansi_names.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

// Posted by the handler when a signal is to end pak at once; the thread that
// waits for it may do what a handler may not.
sem_t endNow;

void InterruptHandler(int) {
  const int saved = errno;
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  switch (NoteInterrupt(static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000)) {
    case InterruptAction::SayFinishing: {
      const ssize_t ignored = write(STDERR_FILENO, FinishingText, FinishingLength);
      (void)ignored;
      break;
    }
    case InterruptAction::EndNow:
      sem_post(&endNow);
      break;
    case InterruptAction::None:
      break;
  }
  errno = saved;
}

}  // namespace

const char PathSeparator = '/';
const bool NamesFollowWindows = false;
const char ShellQuote = '\'';

std::string DiskNameKey(const std::string& path) { return path; }

void WriteStdoutAsBytes() {}

bool StdoutReaderGone() { return errno == EPIPE; }

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int StderrColumns() {
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void CatchInterrupts() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  sem_init(&endNow, 0, 0);
  // The thread that ends pak at once takes no signal itself.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::thread([] {
    while (sem_wait(&endNow) != 0) {
    }
    EndAtOnce();
  }).detach();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);

  struct sigaction action {};
  action.sa_handler = InterruptHandler;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  // No SA_RESTART: a Ctrl-C at a question ends the wait for the answer.
  action.sa_flags = 0;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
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

unsigned AnsiCodePage() { return 1252; }

std::string AnsiForMessage(const std::filesystem::path& local) {
  const std::string& utf8 = local.native();
  std::string ansi;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::string one;
    if (i + length <= utf8.size() && posix_layer::Utf8ToAnsi(utf8.substr(i, length), &one)) {
      ansi += one;
      i += length;
    } else {
      // A character the code page lacks, or a byte that starts none.
      ansi += '?';
      i += i + length <= utf8.size() && lead >= 0xC0 ? length : 1;
    }
  }
  return ansi;
}

std::string NameAsWritten(const std::string& name) { return name; }

std::string TerminalName(const std::filesystem::path& local) { return local.native(); }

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

bool IsReadOnlyFile(const std::string& path) {
  struct stat info;
  return stat(LocalPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         (info.st_mode & S_IWUSR) == 0;
}

// A rename replaces a file whatever its mode.
void AllowReplacing(const std::string&) {}

bool WriteText(std::FILE* stream, const char* text, std::size_t length) {
  return std::fwrite(text, 1, length, stream) == length;
}

bool ReadDirectory(const std::filesystem::path& directory, std::vector<DirectoryItem>* items,
                   std::error_code& ec) {
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* const listing = descriptor < 0 ? nullptr : fdopendir(descriptor);
  if (listing == nullptr) {
    ec.assign(errno, std::generic_category());
    if (descriptor >= 0) close(descriptor);
    return false;
  }
  for (;;) {
    errno = 0;
    const dirent* const found = readdir(listing);
    if (found == nullptr) break;
    const char* const name = found->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    DirectoryItem item;
    item.name = name;
    unsigned char type = found->d_type;
    struct stat info;
    if (type == DT_UNKNOWN && fstatat(descriptor, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
      type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : 0;
    if (type == DT_DIR) {
      item.kind = DirectoryItem::Kind::Directory;
    } else if (type == DT_REG || type == DT_LNK) {
      // A link takes the kind of what it leads to; a broken one is neither.
      if (fstatat(descriptor, name, &info, 0) != 0) {
        item.kind = type == DT_REG ? DirectoryItem::Kind::File : DirectoryItem::Kind::Other;
        item.sizeError.assign(errno, std::generic_category());
      } else if (S_ISDIR(info.st_mode)) {
        item.kind = DirectoryItem::Kind::LinkToDirectory;
      } else if (S_ISREG(info.st_mode)) {
        item.kind = DirectoryItem::Kind::File;
        item.size = static_cast<std::uintmax_t>(info.st_size);
      }
    }
    items->push_back(std::move(item));
  }
  const int readError = errno;
  closedir(listing);
  if (readError != 0) {
    ec.assign(readError, std::generic_category());
    return false;
  }
  ec.clear();
  return true;
}

}  // namespace pakcli
