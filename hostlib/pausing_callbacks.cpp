// The pausing host objects: each slot makes the pause, then calls its hook.
#include "hostlib/pausing_callbacks.h"

#include <cstdio>
#include <cstdlib>

#include "platform/fault_pause.h"

// Relays the plug-in's calls to the host's virtual hooks while the fault switch is paused.
// Arguments and results pass through unchanged, so what a return value means is settled between
// hook and caller. The two enumerators are static functions and find their object through the
// context argument. Slot 12 has no hook and ends the program.
int WINAPI PausingHostServices::ShowMessage(const char* text, const char* caption, int style) {
  // The pause needs a name: an unnamed temporary would end at the semicolon, before the hook runs.
  // As a local it lasts until the hook's result is computed, and also ends when the hook throws.
  const FaultPause pause;
  return OnShowMessage(text, caption, style);
}

int WINAPI PausingHostServices::MakeDirectory(const char* path, int flag) {
  const FaultPause pause;
  return OnMakeDirectory(path, flag);
}

int WINAPI PausingHostServices::CheckFreeSpace(const char* directory, double bytes,
                                               const char* caption) {
  const FaultPause pause;
  return OnCheckFreeSpace(directory, bytes, caption);
}

void WINAPI PausingHostServices::BeginProgress(const char* caption) {
  const FaultPause pause;
  OnBeginProgress(caption);
}

void WINAPI PausingHostServices::SetProgressTotal(double total) {
  const FaultPause pause;
  OnSetProgressTotal(total);
}

void WINAPI PausingHostServices::SetProgressText(const char* text) {
  const FaultPause pause;
  OnSetProgressText(text);
}

int WINAPI PausingHostServices::StepProgress(DWORD amount) {
  const FaultPause pause;
  return OnStepProgress(amount);
}

void WINAPI PausingHostServices::EndProgress() {
  const FaultPause pause;
  OnEndProgress();
}

void WINAPI PausingHostServices::RemoveDirectoryTree(const char* directory) {
  const FaultPause pause;
  OnRemoveDirectoryTree(directory);
}

int WINAPI PausingHostServices::MoveTree(const char* source, const char* target,
                                         const char* sourceAgain, const char* archiveName) {
  const FaultPause pause;
  return OnMoveTree(source, target, sourceAgain, archiveName);
}

void WINAPI PausingHostServices::CompileMask(char* slot, const char* mask) {
  const FaultPause pause;
  OnCompileMask(slot, mask);
}

int WINAPI PausingHostServices::MatchMask(const char* name, const char* slot, int hasDot) {
  const FaultPause pause;
  return OnMatchMask(name, slot, hasDot);
}

void WINAPI PausingHostServices::Reserved12() {
  // No pause here, since abort does not return to the plug-in.
  std::fputs("the plug-in called host slot 12, which is never to be called\n", stderr);
  std::abort();
}

void* WINAPI PausingHostServices::AllocMemory(DWORD bytes) {
  const FaultPause pause;
  return OnAllocMemory(bytes);
}

// ListArchive hands back a name from AllocMemory here when its record is refused, so the two hooks
// must use the same allocator.
void WINAPI PausingHostServices::FreeMemory(void* memory) {
  const FaultPause pause;
  OnFreeMemory(memory);
}

void WINAPI PausingHostDirectory::ClearListing() {
  const FaultPause pause;
  OnClearListing();
}

// In ListArchive both the record and the directory text are locals of the caller, so a hook must
// copy what it keeps. After FALSE the caller frees record->name; after TRUE that memory is the
// host's.
BOOL WINAPI PausingHostDirectory::AddFileRecord(const char* directory, HostFileRecord* record) {
  const FaultPause pause;
  return OnAddFileRecord(directory, record);
}

const char* WINAPI PausingSelectionEnumerator::Next(int zero, int* directoryFlag, double* size,
                                                    EnumeratorContext context) {
  const FaultPause pause;
  // The cast reverses Context(), so the context must come from that method of the same enumerator
  // class; a derived object's own address may differ.
  return reinterpret_cast<PausingSelectionEnumerator*>(context)->OnNext(zero, directoryFlag, size);
}

const char* WINAPI PausingSourceEnumerator::Next(int one, DWORD* unused, int* directoryFlag,
                                                 double* size, EnumeratorContext context) {
  const FaultPause pause;
  return reinterpret_cast<PausingSourceEnumerator*>(context)->OnNext(one, unused, directoryFlag,
                                                                     size);
}
