// What differs between the two systems the console host runs on: the
// terminal, Ctrl-C and the full form of disk paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace pakcli {

bool StdinIsTerminal();
bool StderrIsTerminal();
// Columns of the terminal on stderr; 80 when unknown.
int StderrColumns();

// Ctrl-C and Ctrl-Break (natively SIGINT, SIGTERM and SIGHUP) set a stop
// request instead of ending the process; signals that arrive together count as
// one. A second one ends pak at once, after removing what RemoveOnEnd names,
// except while a ChangeUnderWay lives: then it only asks again to stop, and
// pak says once that it is finishing the step that keeps the archive whole.
void CatchInterrupts();
// True once, for each stop request: reading it takes the request.
bool TakeInterrupt();
// True while a stop request is waiting to be taken.
bool InterruptPending();

// While one lives, the plug-in changes an archive, and no signal ends pak.
class ChangeUnderWay {
 public:
  ChangeUnderWay();
  ~ChangeUnderWay();
  ChangeUnderWay(const ChangeUnderWay&) = delete;
  ChangeUnderWay& operator=(const ChangeUnderWay&) = delete;
};

// What pak made and an end at once removes: a tree, or a folder only when it
// is empty. KeepOnEnd takes a path off the list again.
void RemoveOnEnd(const std::string& path, bool onlyIfEmpty);
void KeepOnEnd(const std::string& path);

// For the handlers. NoteInterrupt is safe in a signal handler: it sets the
// stop request and says what else the signal asks for. EndAtOnce, in a thread
// of its own, removes what RemoveOnEnd named and ends the process with 130.
enum class InterruptAction { None, SayFinishing, EndNow };
InterruptAction NoteInterrupt(long long nowMilliseconds);
void EndAtOnce();
// What a signal during a change writes to stderr, once.
extern const char FinishingText[];
extern const unsigned FinishingLength;

// One item of a directory as add's walk takes it.
struct DirectoryItem {
  enum class Kind { File, Directory, LinkToDirectory, Other };
  std::filesystem::path name;  // its own name
  Kind kind = Kind::Other;     // links to files count as files
  std::uintmax_t size = 0;     // a file's size
  std::error_code sizeError;   // a file whose size could not be read
};

// The items of `directory`, in no particular order; false with `ec` when it
// cannot be read. Natively the kind comes from the directory itself and a
// file's size from a look by name inside the open directory, which spares
// the walk down the whole path that a look by path makes for every item.
bool ReadDirectory(const std::filesystem::path& directory, std::vector<DirectoryItem>* items,
                   std::error_code& ec);

// The separator of paths as the system writes them, for paths shown to the user.
extern const char PathSeparator;
// The quote that keeps a list of masks whole in the shell pak runs in: '
// natively, " in cmd.
extern const char ShellQuote;
// True where the file system keeps the rules of Windows for names (see
// WindowsNameProblem): it refuses some and drops a trailing dot or space.
extern const bool NamesFollowWindows;

// The directory work of hostlib (making, moving and removing trees) goes
// through the switch of system calls natively; on Windows it keeps its own.
void RouteDirectoryWork();

// Standard output passes bytes unchanged (no line-end translation).
void WriteStdoutAsBytes();
// After a failed write to stdout: true when its reader went away (a closed pipe).
bool StdoutReaderGone();

// The arguments after the program's name, in the ANSI code page the plug-in
// works in (natively converted from UTF-8; on Windows from the wide command
// line). False, with the argument as given in *refused, when one holds a
// character that the code page cannot represent.
bool AnsiArguments(int argc, char** argv, std::vector<std::string>* arguments,
                   std::string* refused);

// The number of the ANSI code page that the plug-in stores names in:
// natively 1252 (Windows-1252); on Windows the system's.
unsigned AnsiCodePage();
// Why a name from disk or the command line is refused: "code page N cannot
// hold the name".
std::string CodePageCannotHold();
// `local`, a name from disk, in the ANSI code page for a message, with '?'
// for every character that the code page cannot hold.
std::string AnsiForMessage(const std::filesystem::path& local);
// `local`, a name from disk, in the terminal's form (see TerminalText), also
// when the code page cannot hold it: natively its UTF-8, on Windows
// AnsiForMessage.
std::string TerminalName(const std::filesystem::path& local);

// The name that a file made by the ANSI name `name` gets, in the ANSI code
// page: natively `name`; on Windows the code page's reading of its bytes,
// which is another name where a byte starts no character (code page 932
// reads "caf\xE9.txt" as "caf\x81\x45txt", the full stop taken into a
// katakana middle dot).
std::string NameAsWritten(const std::string& name);

// `text`, in the ANSI code page, as the terminal and the files written take
// text: natively UTF-8; on Windows unchanged.
std::string TerminalText(const std::string& text);
// PutTerminalCharacter writes one character of ANSI text at `out` in that
// form, at most TerminalCharacterMost bytes, and returns the end.
extern const std::size_t TerminalCharacterMost;
char* PutTerminalCharacter(char* out, char c);

// Writes `length` bytes of text in the terminal's form (see TerminalText) to
// `stream`, stdout or stderr: on Windows to a console in its Unicode form
// (WriteConsoleW), so that it shows right whatever the console's code page;
// redirected, as the bytes they are. Returns false when the write failed.
bool WriteText(std::FILE* stream, const char* text, std::size_t length);
// printf through WriteText, to stdout and to stderr.
void PrintOut(const char* format, ...);
void PrintErr(const char* format, ...);

// `path` (ANSI) as this system's file names compare: natively as it is; on
// Windows, whose names ignore letter case, in lower case.
std::string DiskNameKey(const std::string& path);

// True when the file at `path` (ANSI code page, either separator) is marked
// read-only: on Windows by its attribute, natively when its owner may not
// write it.
bool IsReadOnlyFile(const std::string& path);
// Takes that mark off where it keeps another file from taking the file's
// place by a rename (on Windows); elsewhere nothing.
void AllowReplacing(const std::string& path);

// The full path of `path` on disk, without a trailing separator except at a
// root ("/", "C:\").
std::string FullPath(const std::string& path);

}  // namespace pakcli
