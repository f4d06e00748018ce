// The one way our hosts implement the host interface: every callback pauses the platform
// layer's fault switch while it runs, so that the switch counts only the plug-in's calls.
#pragma once

#include "hostapi/host_interface.h"

// HostServices whose slots pause the fault switch and call the hook of the same name with
// "On" in front. The slots are final: a host implements the hooks and cannot bypass the
// pause. Slot 12 is never called; a call stops the program.
class PausingHostServices : public HostServices {
 public:
  int WINAPI ShowMessage(const char* text, const char* caption, int style) final;
  int WINAPI MakeDirectory(const char* path, int flag) final;
  int WINAPI CheckFreeSpace(const char* directory, double bytes, const char* caption) final;
  void WINAPI BeginProgress(const char* caption) final;
  void WINAPI SetProgressTotal(double total) final;
  void WINAPI SetProgressText(const char* text) final;
  int WINAPI StepProgress(DWORD amount) final;
  void WINAPI EndProgress() final;
  void WINAPI RemoveDirectoryTree(const char* directory) final;
  int WINAPI MoveTree(const char* source, const char* target, const char* sourceAgain,
                      const char* archiveName) final;
  void WINAPI CompileMask(char* slot, const char* mask) final;
  int WINAPI MatchMask(const char* name, const char* slot, int hasDot) final;
  void WINAPI Reserved12() final;
  void* WINAPI AllocMemory(DWORD bytes) final;
  void WINAPI FreeMemory(void* memory) final;

 protected:
  PausingHostServices() = default;
  PausingHostServices(const PausingHostServices&) = default;
  PausingHostServices& operator=(const PausingHostServices&) = default;
  ~PausingHostServices() = default;

  virtual int OnShowMessage(const char* text, const char* caption, int style) = 0;
  virtual int OnMakeDirectory(const char* path, int flag) = 0;
  virtual int OnCheckFreeSpace(const char* directory, double bytes, const char* caption) = 0;
  virtual void OnBeginProgress(const char* caption) = 0;
  virtual void OnSetProgressTotal(double total) = 0;
  virtual void OnSetProgressText(const char* text) = 0;
  virtual int OnStepProgress(DWORD amount) = 0;
  virtual void OnEndProgress() = 0;
  virtual void OnRemoveDirectoryTree(const char* directory) = 0;
  virtual int OnMoveTree(const char* source, const char* target, const char* sourceAgain,
                         const char* archiveName) = 0;
  virtual void OnCompileMask(char* slot, const char* mask) = 0;
  virtual int OnMatchMask(const char* name, const char* slot, int hasDot) = 0;
  virtual void* OnAllocMemory(DWORD bytes) = 0;
  virtual void OnFreeMemory(void* memory) = 0;
};

// HostDirectory the same way: final slots that pause, hooks with "On" in front.
class PausingHostDirectory : public HostDirectory {
 public:
  void WINAPI ClearListing() final;
  BOOL WINAPI AddFileRecord(const char* directory, HostFileRecord* record) final;

 protected:
  PausingHostDirectory() = default;
  PausingHostDirectory(const PausingHostDirectory&) = default;
  PausingHostDirectory& operator=(const PausingHostDirectory&) = default;
  ~PausingHostDirectory() = default;

  virtual void OnClearListing() = 0;
  virtual BOOL OnAddFileRecord(const char* directory, HostFileRecord* record) = 0;
};

// A selection inside the archive: hand the plug-in Next with Context(); each call pauses
// the fault switch and asks the object's OnNext.
class PausingSelectionEnumerator {
 public:
  static const char* WINAPI Next(int zero, int* directoryFlag, double* size,
                                 EnumeratorContext context);
  EnumeratorContext Context() { return reinterpret_cast<EnumeratorContext>(this); }

 protected:
  PausingSelectionEnumerator() = default;
  PausingSelectionEnumerator(const PausingSelectionEnumerator&) = default;
  PausingSelectionEnumerator& operator=(const PausingSelectionEnumerator&) = default;
  ~PausingSelectionEnumerator() = default;

  virtual const char* OnNext(int zero, int* directoryFlag, double* size) = 0;
};

// Files on disk to add, the same way.
class PausingSourceEnumerator {
 public:
  static const char* WINAPI Next(int one, DWORD* unused, int* directoryFlag, double* size,
                                 EnumeratorContext context);
  EnumeratorContext Context() { return reinterpret_cast<EnumeratorContext>(this); }

 protected:
  PausingSourceEnumerator() = default;
  PausingSourceEnumerator(const PausingSourceEnumerator&) = default;
  PausingSourceEnumerator& operator=(const PausingSourceEnumerator&) = default;
  ~PausingSourceEnumerator() = default;

  virtual const char* OnNext(int one, DWORD* unused, int* directoryFlag, double* size) = 0;
};
