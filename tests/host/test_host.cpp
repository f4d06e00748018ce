// TestHost, TestListing and the selection enumerators.
#include "tests/host/test_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hostlib/directory_work.h"
#include "hostlib/wildcard_mask.h"

namespace {

// Plays the host for the plug-in under test: each TestHost override logs its call as text, then
// answers from the script fields or does the work on disk or in memory. Memory handed out stays in
// allocations_ until it is freed or a listing accepts the record that carries it, which is why
// TestListing holds its TestHost. The two selections yield their items one per call and then null.
// Number prints 17 significant digits, enough to keep different doubles apart in the log.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Building a std::string from a null pointer is undefined, so null gets a visible marker in the
// log.
std::string Text(const char* text) { return text ? std::string(text) : std::string("<null>"); }

}  // namespace

TestHost::~TestHost() {
  // Frees what a test left outstanding, so a deliberate failure case does not leak.
  for (void* memory : allocations_) std::free(memory);
}

void TestHost::Record(const char* slot, std::vector<std::string> args) {
  calls.push_back(HostCall{slot, std::move(args)});
}

std::vector<std::string> TestHost::CallNames() const {
  std::vector<std::string> names;
  for (const HostCall& call : calls) names.push_back(call.slot);
  return names;
}

int TestHost::OnShowMessage(const char* text, const char* caption, int style) {
  Record("ShowMessage", {Text(text), Text(caption), std::to_string(style)});
  messages.push_back(ShownMessage{Text(text), Text(caption), style});
  // Only questions use up the script. With one scripted answer, the first question takes it and
  // the second gets defaultAnswer, however many plain messages come between.
  if (style != StyleQuestion) return 1;
  if (answers.empty()) return defaultAnswer;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

int TestHost::OnMakeDirectory(const char* path, int flag) {
  Record("MakeDirectory", {Text(path), std::to_string(flag)});
  madeDirectories.push_back(Text(path));
  // The path is already recorded, so the size is the 1-based number of this call. With
  // failMakeDirectoryAt at 2, the second call returns 0 and creates nothing, yet still appears in
  // madeDirectories.
  if (failMakeDirectoryAt != 0 && madeDirectories.size() == failMakeDirectoryAt) return 0;
  return MakeDirectoryTree(Text(path)) ? 1 : 0;
}

int TestHost::OnCheckFreeSpace(const char* directory, double bytes, const char* caption) {
  Record("CheckFreeSpace", {Text(directory), Number(bytes), Text(caption)});
  freeSpaceQuestions.push_back(FreeSpaceQuestion{Text(directory), bytes, Text(caption)});
  return freeSpaceAnswer;
}

void TestHost::OnBeginProgress(const char* caption) {
  Record("BeginProgress", {Text(caption)});
  progressCaptions.push_back(Text(caption));
}

void TestHost::OnSetProgressTotal(double total) {
  Record("SetProgressTotal", {Number(total)});
  progressTotals.push_back(total);
}

void TestHost::OnSetProgressText(const char* text) {
  Record("SetProgressText", {Text(text)});
  progressTexts.push_back(Text(text));
}

int TestHost::OnStepProgress(DWORD amount) {
  Record("StepProgress", {std::to_string(amount)});
  steps.push_back(amount);
  const unsigned n = static_cast<unsigned>(steps.size());
  // Counting starts at 1, so a stopAtStep of 0 never matches. With 3, the third call returns 0 and
  // the fourth returns 1 again unless stopAtSteps names it.
  return (n == stopAtStep || stopAtSteps.count(n)) ? 0 : 1;
}

void TestHost::OnEndProgress() {
  Record("EndProgress", {});
  ++endProgressCount;
}

void TestHost::OnRemoveDirectoryTree(const char* directory) {
  Record("RemoveDirectoryTree", {Text(directory)});
  removedTrees.push_back(Text(directory));
  RemoveTree(Text(directory));
}

int TestHost::OnMoveTree(const char* source, const char* target, const char* sourceAgain,
                         const char* archiveName) {
  Record("MoveTree", {Text(source), Text(target), Text(sourceAgain), Text(archiveName)});
  moves.push_back(Move{Text(source), Text(target), Text(sourceAgain), Text(archiveName)});
  // A refused move is still recorded.
  if (refuseMove) return 0;
  return MoveTreeMerging(Text(source), Text(target)) ? 1 : 0;
}

void TestHost::OnCompileMask(char* slot, const char* mask) {
  Record("CompileMask", {Text(mask)});
  compiledMasks.push_back(Text(mask));
  CompileWildcardMask(slot, mask);
}

int TestHost::OnMatchMask(const char* name, const char* slot, int hasDot) {
  // The compiled mask is logged as a C string, so the slot must hold terminated text.
  Record("MatchMask", {Text(name), Text(slot), std::to_string(hasDot)});
  ++matchMaskCalls;
  return MatchWildcardMask(name, slot, hasDot) ? 1 : 0;
}

void* TestHost::OnAllocMemory(DWORD bytes) {
  Record("AllocMemory", {std::to_string(bytes)});
  ++allocCalls;
  // Refused calls count too, so only the one numbered call fails and a retry succeeds.
  if (failAllocAt != 0 && allocCalls == failAllocAt) return nullptr;
  // malloc(0) may return null, which the plug-in would take for a refusal, so at least one byte is
  // requested.
  void* memory = std::malloc(bytes ? bytes : 1);
  if (memory) allocations_.insert(memory);
  return memory;
}

void TestHost::OnFreeMemory(void* memory) {
  Record("FreeMemory", {});
  // Erasing first catches a second free, a foreign pointer and null alike, since none of them is
  // in the set; the process stops before the heap is touched.
  if (allocations_.erase(memory) == 0) {
    std::fprintf(stderr, "FreeMemory of memory the host did not hand out\n");
    std::abort();
  }
  std::free(memory);
}

void TestHost::TakeOver(void* memory) {
  // Unlike OnFreeMemory, this ignores a pointer that did not come from OnAllocMemory.
  if (allocations_.erase(memory)) std::free(memory);
}

std::vector<std::string> TestListing::Paths() const {
  std::vector<std::string> paths;
  for (const ListedRecord& r : records)
    paths.push_back(r.directory.empty() ? r.name : r.directory + "\\" + r.name);
  return paths;
}

void TestListing::OnClearListing() {
  // addCalls is not reset here, so refuseAt counts across clears.
  ++clearCount;
  records.clear();
}

BOOL TestListing::OnAddFileRecord(const char* directory, HostFileRecord* record) {
  ++addCalls;
  // Returning before TakeOver leaves the name with the caller, and it stays in
  // OutstandingAllocations until the caller frees it.
  if (refuseAt != 0 && addCalls == refuseAt) return FALSE;
  ListedRecord r;
  r.directory = directory;
  r.name = record->name;
  r.extension = record->extension;
  // The subtraction needs both pointers in one buffer: for "y.z" with the extension at "z" it
  // gives 2.
  r.extensionOffset = record->extension - record->name;
  r.size = record->size;
  r.reserved1 = record->reserved1;
  r.attributes = record->attributes;
  r.time = record->time;
  r.reserved2 = record->reserved2;
  r.flags = record->flags;
  records.push_back(r);
  // This must come after the copies, because it frees the buffer they read from.
  host_.TakeOver(record->name);
  return TRUE;
}

const char* Selection::OnNext(int zero, int* directoryFlag, double* size) {
  ++calls;
  firstArguments.push_back(zero);
  // At the end the outputs stay untouched and the position stays put, so further calls keep
  // returning null while still being counted.
  if (next_ >= items.size()) return nullptr;
  const SelectedItem& item = items[next_++];
  *directoryFlag = item.directory ? 1 : 0;
  *size = item.size;
  // The pointer refers to the string inside items, so items must not change while the plug-in uses
  // it.
  return item.name.c_str();
}

const char* SourceSelection::OnNext(int one, DWORD* unused, int* directoryFlag, double* size) {
  ++calls;
  firstArguments.push_back(one);
  // Written even on the call that ends the enumeration. Null is accepted here, whereas
  // directoryFlag and size must be valid whenever an item is yielded.
  if (unused) *unused = 0xDEADBEEF;  // the plug-in never reads it
  if (next_ >= items.size()) return nullptr;
  const SelectedItem& item = items[next_++];
  *directoryFlag = item.directory ? 1 : 0;
  *size = item.size;
  return item.name.c_str();
}
