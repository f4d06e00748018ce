// TestHost, TestListing and the selection enumerators.
#include "tests/host/test_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hostlib/directory_work.h"
#include "hostlib/wildcard_mask.h"
#include "platform/fault_pause.h"

namespace {

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string Text(const char* text) { return text ? std::string(text) : std::string("<null>"); }

}  // namespace

TestHost::~TestHost() {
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

int WINAPI TestHost::ShowMessage(const char* text, const char* caption, int style) {
  const FaultPause pause;
  Record("ShowMessage", {Text(text), Text(caption), std::to_string(style)});
  messages.push_back(ShownMessage{Text(text), Text(caption), style});
  if (style != StyleQuestion) return 1;
  if (answers.empty()) return defaultAnswer;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

int WINAPI TestHost::MakeDirectory(const char* path, int flag) {
  const FaultPause pause;
  Record("MakeDirectory", {Text(path), std::to_string(flag)});
  madeDirectories.push_back(Text(path));
  if (failMakeDirectoryAt != 0 && madeDirectories.size() == failMakeDirectoryAt) return 0;
  return MakeDirectoryTree(Text(path)) ? 1 : 0;
}

int WINAPI TestHost::CheckFreeSpace(const char* directory, double bytes, const char* caption) {
  const FaultPause pause;
  Record("CheckFreeSpace", {Text(directory), Number(bytes), Text(caption)});
  freeSpaceQuestions.push_back(FreeSpaceQuestion{Text(directory), bytes, Text(caption)});
  return freeSpaceAnswer;
}

void WINAPI TestHost::BeginProgress(const char* caption) {
  const FaultPause pause;
  Record("BeginProgress", {Text(caption)});
  progressCaptions.push_back(Text(caption));
}

void WINAPI TestHost::SetProgressTotal(double total) {
  const FaultPause pause;
  Record("SetProgressTotal", {Number(total)});
  progressTotals.push_back(total);
}

void WINAPI TestHost::SetProgressText(const char* text) {
  const FaultPause pause;
  Record("SetProgressText", {Text(text)});
  progressTexts.push_back(Text(text));
}

int WINAPI TestHost::StepProgress(DWORD amount) {
  const FaultPause pause;
  Record("StepProgress", {std::to_string(amount)});
  steps.push_back(amount);
  const unsigned n = static_cast<unsigned>(steps.size());
  return (n == stopAtStep || stopAtSteps.count(n)) ? 0 : 1;
}

void WINAPI TestHost::EndProgress() {
  const FaultPause pause;
  Record("EndProgress", {});
  ++endProgressCount;
}

void WINAPI TestHost::RemoveDirectoryTree(const char* directory) {
  const FaultPause pause;
  Record("RemoveDirectoryTree", {Text(directory)});
  removedTrees.push_back(Text(directory));
  RemoveTree(Text(directory));
}

int WINAPI TestHost::MoveTree(const char* source, const char* target, const char* sourceAgain,
                              const char* archiveName) {
  const FaultPause pause;
  Record("MoveTree", {Text(source), Text(target), Text(sourceAgain), Text(archiveName)});
  moves.push_back(Move{Text(source), Text(target), Text(sourceAgain), Text(archiveName)});
  if (refuseMove) return 0;
  return MoveTreeMerging(Text(source), Text(target)) ? 1 : 0;
}

void WINAPI TestHost::CompileMask(char* slot, const char* mask) {
  const FaultPause pause;
  Record("CompileMask", {Text(mask)});
  compiledMasks.push_back(Text(mask));
  CompileWildcardMask(slot, mask);
}

int WINAPI TestHost::MatchMask(const char* name, const char* slot, int hasDot) {
  const FaultPause pause;
  Record("MatchMask", {Text(name), Text(slot), std::to_string(hasDot)});
  ++matchMaskCalls;
  return MatchWildcardMask(name, slot, hasDot) ? 1 : 0;
}

void WINAPI TestHost::Reserved12() {
  std::fprintf(stderr, "the plug-in called host slot 12, which is never to be called\n");
  std::abort();
}

void* WINAPI TestHost::AllocMemory(DWORD bytes) {
  const FaultPause pause;
  Record("AllocMemory", {std::to_string(bytes)});
  ++allocCalls;
  if (failAllocAt != 0 && allocCalls == failAllocAt) return nullptr;
  void* memory = std::malloc(bytes ? bytes : 1);
  if (memory) allocations_.insert(memory);
  return memory;
}

void WINAPI TestHost::FreeMemory(void* memory) {
  const FaultPause pause;
  Record("FreeMemory", {});
  if (allocations_.erase(memory) == 0) {
    std::fprintf(stderr, "FreeMemory of memory the host did not hand out\n");
    std::abort();
  }
  std::free(memory);
}

void TestHost::TakeOver(void* memory) {
  if (allocations_.erase(memory)) std::free(memory);
}

std::vector<std::string> TestListing::Paths() const {
  std::vector<std::string> paths;
  for (const ListedRecord& r : records)
    paths.push_back(r.directory.empty() ? r.name : r.directory + "\\" + r.name);
  return paths;
}

void WINAPI TestListing::ClearListing() {
  const FaultPause pause;
  ++clearCount;
  records.clear();
}

BOOL WINAPI TestListing::AddFileRecord(const char* directory, HostFileRecord* record) {
  const FaultPause pause;
  ++addCalls;
  if (refuseAt != 0 && addCalls == refuseAt) return FALSE;
  ListedRecord r;
  r.directory = directory;
  r.name = record->name;
  r.extension = record->extension;
  r.extensionOffset = record->extension - record->name;
  r.size = record->size;
  r.reserved1 = record->reserved1;
  r.attributes = record->attributes;
  r.time = record->time;
  r.reserved2 = record->reserved2;
  r.flags = record->flags;
  records.push_back(r);
  host_.TakeOver(record->name);
  return TRUE;
}

const char* WINAPI Selection::Next(int zero, int* directoryFlag, double* size,
                                   EnumeratorContext context) {
  const FaultPause pause;
  Selection* self = reinterpret_cast<Selection*>(context);
  ++self->calls;
  self->firstArguments.push_back(zero);
  if (self->next_ >= self->items.size()) return nullptr;
  const SelectedItem& item = self->items[self->next_++];
  *directoryFlag = item.directory ? 1 : 0;
  *size = item.size;
  return item.name.c_str();
}

const char* WINAPI SourceSelection::Next(int one, DWORD* unused, int* directoryFlag, double* size,
                                         EnumeratorContext context) {
  const FaultPause pause;
  SourceSelection* self = reinterpret_cast<SourceSelection*>(context);
  ++self->calls;
  self->firstArguments.push_back(one);
  if (unused) *unused = 0xDEADBEEF;  // the plug-in never reads it
  if (self->next_ >= self->items.size()) return nullptr;
  const SelectedItem& item = self->items[self->next_++];
  *directoryFlag = item.directory ? 1 : 0;
  *size = item.size;
  return item.name.c_str();
}
