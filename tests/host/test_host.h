// The recording test host: implements every host slot, records each call with
// its arguments, answers from a script and does the real work a host does.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hostapi/host_interface.h"
#include "hostlib/pausing_callbacks.h"

struct ShownMessage {
  std::string text;
  std::string caption;
  int style;
};

// One call of the host, in the order the plug-in made them: the slot's name
// and its arguments rendered as text (numbers in full precision).
struct HostCall {
  std::string slot;
  std::vector<std::string> args;
};

class TestHost : public PausingHostServices {
 public:
  TestHost() = default;
  ~TestHost();  // checks nothing; see OutstandingAllocations()
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // ---- The script ----
  std::deque<int> answers;          // answers to questions (style 2), in order
  int defaultAnswer = AnswerYes;    // once `answers` is used up
  unsigned stopAtStep = 0;          // the StepProgress call (1-based) that returns 0; 0: none
  std::set<unsigned> stopAtSteps;   // more calls that return 0
  int freeSpaceAnswer = 1;          // result of CheckFreeSpace
  bool refuseMove = false;          // MoveTree returns 0 and moves nothing
  unsigned failMakeDirectoryAt = 0; // the MakeDirectory call (1-based) that returns 0
  unsigned failAllocAt = 0;         // the AllocMemory call (1-based) that returns null

  // ---- What was called ----
  std::vector<HostCall> calls;             // every call, in order
  std::vector<ShownMessage> messages;      // ShowMessage
  std::vector<std::string> progressTexts;  // SetProgressText
  std::vector<double> progressTotals;      // SetProgressTotal
  std::vector<DWORD> steps;                // StepProgress amounts
  std::vector<std::string> progressCaptions;  // BeginProgress
  unsigned endProgressCount = 0;
  std::vector<std::string> madeDirectories;   // MakeDirectory paths
  std::vector<std::string> removedTrees;      // RemoveDirectoryTree paths
  struct Move { std::string source, target, sourceAgain, archiveName; };
  std::vector<Move> moves;                    // MoveTree
  struct FreeSpaceQuestion { std::string directory; double bytes; std::string caption; };
  std::vector<FreeSpaceQuestion> freeSpaceQuestions;
  std::vector<std::string> compiledMasks;     // CompileMask masks
  unsigned matchMaskCalls = 0;
  unsigned allocCalls = 0;

  // Allocations from AllocMemory not yet given back with FreeMemory or taken
  // over by a listing.
  std::size_t OutstandingAllocations() const { return allocations_.size(); }
  // Hands an accepted listing name over to the host: frees it and forgets it.
  void TakeOver(void* memory);
  // The names of the calls, in order ("ShowMessage", "StepProgress", ...).
  std::vector<std::string> CallNames() const;

  // ---- HostServices, through the pausing slots ----
 protected:
  int OnShowMessage(const char* text, const char* caption, int style) override;
  int OnMakeDirectory(const char* path, int flag) override;
  int OnCheckFreeSpace(const char* directory, double bytes, const char* caption) override;
  void OnBeginProgress(const char* caption) override;
  void OnSetProgressTotal(double total) override;
  void OnSetProgressText(const char* text) override;
  int OnStepProgress(DWORD amount) override;
  void OnEndProgress() override;
  void OnRemoveDirectoryTree(const char* directory) override;
  int OnMoveTree(const char* source, const char* target, const char* sourceAgain,
                 const char* archiveName) override;
  void OnCompileMask(char* slot, const char* mask) override;
  int OnMatchMask(const char* name, const char* slot, int hasDot) override;
  void* OnAllocMemory(DWORD bytes) override;
  void OnFreeMemory(void* memory) override;

 private:
  void Record(const char* slot, std::vector<std::string> args);
  std::set<void*> allocations_;
};

// One record as the listing handed it over, copied out.
struct ListedRecord {
  std::string directory;
  std::string name;
  std::string extension;
  std::ptrdiff_t extensionOffset;  // extension pointer minus name pointer
  DWORD size;
  DWORD reserved1;
  DWORD attributes;
  FILETIME time;
  DWORD reserved2;
  DWORD flags;
};

// The host's directory view: keeps the records, refuses one on request.
class TestListing : public PausingHostDirectory {
 public:
  explicit TestListing(TestHost& host) : host_(host) {}

  unsigned refuseAt = 0;  // the AddFileRecord call (1-based) that returns FALSE
  unsigned clearCount = 0;
  unsigned addCalls = 0;
  std::vector<ListedRecord> records;

  // Full paths ('/'-joined directory part and name, as the host shows them with '\').
  std::vector<std::string> Paths() const;

  // ---- HostDirectory, through the pausing slots ----
 protected:
  void OnClearListing() override;
  BOOL OnAddFileRecord(const char* directory, HostFileRecord* record) override;

 private:
  TestHost& host_;
};

// A selection inside the archive, yielded by a SelectionEnumerator.
struct SelectedItem {
  std::string name;
  bool directory = false;
  double size = 0;
};

class Selection : public PausingSelectionEnumerator {
 public:
  Selection() = default;
  Selection(std::initializer_list<SelectedItem> items) : items(items) {}
  std::vector<SelectedItem> items;
  unsigned calls = 0;             // calls of the enumerator
  std::vector<int> firstArguments;  // the first argument of every call

  // Next and Context() hand it to the plug-in.
 protected:
  const char* OnNext(int zero, int* directoryFlag, double* size) override;

 private:
  std::size_t next_ = 0;
};

// Files on disk to add, yielded by a SourceEnumerator.
class SourceSelection : public PausingSourceEnumerator {
 public:
  SourceSelection() = default;
  SourceSelection(std::initializer_list<SelectedItem> items) : items(items) {}
  std::vector<SelectedItem> items;
  unsigned calls = 0;
  std::vector<int> firstArguments;

  // Next and Context() hand it to the plug-in.
 protected:
  const char* OnNext(int one, DWORD* unused, int* directoryFlag, double* size) override;

 private:
  std::size_t next_ = 0;
};
