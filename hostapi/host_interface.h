// The host file manager's objects and callbacks, as the plug-in calls them.
#pragma once

#include "platform/platform.h"

// Message styles of HostServices::ShowMessage and the answers to a question.
enum MessageStyle : int { StyleNotice = 0, StyleError = 1, StyleQuestion = 2 };
enum QuestionAnswer : int { AnswerYes = 6, AnswerNo = 7 };

// The record handed to the host for each listed entry. With 32-bit pointers it
// is the host's 36-byte layout.
struct HostFileRecord {
  char* name;        // the entry's own name, memory from HostServices::AllocMemory
  char* extension;   // into name: behind its last '.', or at its terminating zero
  DWORD size;        // the entry's data size
  DWORD reserved1;   // always 0
  DWORD attributes;  // the archive file's attribute bits
  FILETIME time;     // the archive file's last-write time
  DWORD reserved2;   // always 0
  DWORD flags;       // bits 0-8: length of name; every other bit 0
};

// The host's services. Only pure virtual WINAPI methods, in slot order, no
// destructor and no data, so that the vtable is the one the host lays out.
struct HostServices {
  virtual int WINAPI ShowMessage(const char* text, const char* caption, int style) = 0;      // 0
  virtual int WINAPI MakeDirectory(const char* path, int flag) = 0;                          // 1
  virtual int WINAPI CheckFreeSpace(const char* directory, double bytes, const char* caption) = 0;  // 2
  virtual void WINAPI BeginProgress(const char* caption) = 0;                               // 3
  virtual void WINAPI SetProgressTotal(double total) = 0;                                   // 4
  virtual void WINAPI SetProgressText(const char* text) = 0;                                // 5
  virtual int WINAPI StepProgress(DWORD amount) = 0;                                         // 6
  virtual void WINAPI EndProgress() = 0;                                                     // 7
  virtual void WINAPI RemoveDirectoryTree(const char* directory) = 0;                        // 8
  virtual int WINAPI MoveTree(const char* source, const char* target, const char* sourceAgain,
                              const char* archiveName) = 0;                                  // 9
  virtual void WINAPI CompileMask(char* slot, const char* mask) = 0;                         // 10
  virtual int WINAPI MatchMask(const char* name, const char* slot, int hasDot) = 0;          // 11
  virtual void WINAPI Reserved12() = 0;                                                      // 12, never called
  virtual void* WINAPI AllocMemory(DWORD bytes) = 0;                                         // 13
  virtual void WINAPI FreeMemory(void* memory) = 0;                                          // 14
};

// The host's directory view that receives a listing.
struct HostDirectory {
  virtual void WINAPI ClearListing() = 0;                                                    // 0
  virtual BOOL WINAPI AddFileRecord(const char* directory, HostFileRecord* record) = 0;      // 1
};

// The opaque value handed back to an enumerator on every call (32 bits on Win32).
typedef DWORD_PTR EnumeratorContext;

// Yields the next selected name inside the archive (one component, host form),
// or null at the end. Called with 0 as the first argument.
typedef const char*(WINAPI* SelectionEnumerator)(int zero, int* directoryFlag, double* size,
                                                 EnumeratorContext context);

// Yields the next selected name on disk, relative to the source directory,
// or null at the end. Called with 1 as the first argument; `unused` is never read.
typedef const char*(WINAPI* SourceEnumerator)(int one, DWORD* unused, int* directoryFlag,
                                              double* size, EnumeratorContext context);

#include <cstddef>
static_assert(sizeof(void*) != 4 || sizeof(HostFileRecord) == 36, "host record is 36 bytes");
static_assert(sizeof(void*) != 4 || offsetof(HostFileRecord, size) == 8, "size at 8");
static_assert(sizeof(void*) != 4 || offsetof(HostFileRecord, attributes) == 16, "attributes at 16");
static_assert(sizeof(void*) != 4 || offsetof(HostFileRecord, time) == 20, "time at 20");
static_assert(sizeof(void*) != 4 || offsetof(HostFileRecord, flags) == 32, "flags at 32");
