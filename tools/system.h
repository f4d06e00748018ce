// What differs between the two systems the console host runs on: the
// terminal, Ctrl-C and the full form of disk paths.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

bool StdinIsTerminal();
bool StderrIsTerminal();
// Columns of the terminal on stderr; 80 when unknown.
int StderrColumns();

// Ctrl-C (and natively SIGTERM) sets a stop request instead of ending the
// process; a second one while the first is still pending ends it at once
// with status 130.
void CatchInterrupts();
// True once, for each Ctrl-C: reading it takes the request.
bool TakeInterrupt();
// True while a Ctrl-C is waiting to be taken.
bool InterruptPending();

// For the Ctrl-C handlers: sets the stop request; true when one was pending
// already. Safe in a signal handler.
bool RaiseInterrupt();
// What a second Ctrl-C writes to stderr before it ends the process.
extern const char SecondInterruptText[];
extern const unsigned SecondInterruptLength;

// The separator of paths as the system writes them, for paths shown to the user.
extern const char PathSeparator;

// Standard output passes bytes unchanged (no line-end translation).
void WriteStdoutAsBytes();

// The arguments after the program's name, in the ANSI code page the plug-in
// works in (natively converted from UTF-8; on Windows from the wide command
// line). False, with the argument as given in *refused, when one holds a
// character that the code page cannot represent.
bool AnsiArguments(int argc, char** argv, std::vector<std::string>* arguments,
                   std::string* refused);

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

// The full path of `path` on disk, without a trailing separator except at a
// root ("/", "C:\").
std::string FullPath(const std::string& path);
