// The workspace, name forms and stop on violation for the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/posix/fault_switch.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_invariants.h"
#include "tests/support/fault_errors.h"
#include "tests/support/files.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Set only when the build has AddressSanitizer, whose runtime brings the leak checker's interface;
// PlannedCall calls __lsan_disable and __lsan_enable under it alone.
#define PAK_FUZZ_LEAK_CHECKS 1
#include <sanitizer/lsan_interface.h>
#endif
#endif

namespace fs = std::filesystem;

namespace {

// More levels than a 56-byte name can climb with "../".
constexpr int GuardDepth = 24;

const std::string Updir = "__$UPDIR";

// Tests only where the token ends: it must run up to '\' or the end of the text, but may start in
// the middle of a component. `at` must not exceed text.size(), or compare throws.
bool UpdirAt(const std::string& text, std::size_t at) {
  if (text.compare(at, Updir.size(), Updir) != 0) return false;
  const std::size_t behind = at + Updir.size();
  return behind == text.size() || text[behind] == '\\';
}

// Converts from `start`: '\' to '/', "__$UPDIR" before '\' or the end to "..".
// With `oneAttempt`, a '_' starts one attempt to match and the characters it
// examined are not looked at again; otherwise every position is tried.
std::string Convert(const std::string& host, std::size_t start, bool oneAttempt) {
  std::string out;
  std::size_t i = start;
  while (i < host.size()) {
    if (UpdirAt(host, i)) {
      out += "..";
      i += Updir.size();
      continue;
    }
    // For "___$UPDIR", trying every position copies one '_' and then matches, giving "_..". With
    // `oneAttempt` the first two '_' are examined and consumed together, the rest no longer
    // matches, and the text stays as it is.
    std::size_t examined = 1;
    if (oneAttempt && host[i] == '_') {
      while (examined < Updir.size() && i + examined < host.size() &&
             host[i + examined] == Updir[examined])
        ++examined;
    }
    for (std::size_t k = 0; k < examined; ++k) out += host[i + k] == '\\' ? '/' : host[i + k];
    i += examined;
  }
  return out;
}

}  // namespace

FuzzWorkspace::FuzzWorkspace() {
  const fs::path base = fs::temp_directory_path() / ("pakfuzz-" + std::to_string(getpid()));
  fs::remove_all(base);
  // A name of 56 bytes has room for 18 "../". Climbed from the target, they end in the eighth "g"
  // folder, still below root, where CheckOutside looks.
  for (int i = 0; i < GuardDepth; ++i) work_ += "g/";
  work_ += "work";
  root = base.string();
  archive = (base / work_ / "a.pak").string();
  target = (base / work_ / "target").string();
  source = (base / work_ / "source").string();
  fs::create_directories(target);
  fs::create_directories(source);
  hostArchive = HostPath(archive);
  hostTarget = HostPath(target);
  hostSource = HostPath(source);
}

FuzzWorkspace::~FuzzWorkspace() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  fs::remove_all(root, error);
}

void FuzzWorkspace::Reset(const std::string& archiveBytes) {
  ClearTarget();
  fs::remove_all(source);
  fs::create_directories(source);
  WriteFileBytes(archive, archiveBytes);
}

void FuzzWorkspace::ClearTarget() {
  fs::remove_all(target);
  fs::create_directories(target);
}

void FuzzWorkspace::CheckOutside(const char* call) const {
  // The allowed paths are relative to root, which is why work_ is kept without the base folder.
  Require(call, CheckNothingOutside(root, {work_ + "/a.pak", work_ + "/target", work_ + "/source"}));
  Require(call, CheckNoDescriptorBelow(root));
}

std::string FuzzWorkspace::FolderOfLength(const std::string& directory, std::size_t length) const {
  // The length counts the host's form of the path. With 60 characters now and 180 wanted, the
  // separator and 119 'L's are added; if not even one 'L' would fit, the directory itself is
  // returned.
  const std::size_t now = HostPath(directory).size();
  if (length <= now + 1) return directory;
  const std::string folder = directory + "/" + std::string(length - now - 1, 'L');
  fs::create_directories(folder);
  return folder;
}

std::string FuzzWorkspace::ArchiveBytes() const {
  // A missing archive and an empty one both read as an empty string, so a comparison of bytes
  // alone does not tell them apart.
  return FileExists(archive) ? ReadFileBytes(archive) : std::string();
}

MappedFile::MappedFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  // Zeroed so that a failed fstat leaves st_size at 0, and the check at the end then passes over
  // it. An empty file also stays unmapped, because mmap refuses a length of 0.
  struct stat info {};
  if (fstat(fd, &info) == 0 && info.st_size > 0) {
    void* base = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (base != MAP_FAILED) {
      base_ = base;
      size_ = static_cast<std::size_t>(info.st_size);
    }
  }
  // The mapping outlives its descriptor, so the file can be closed at once.
  close(fd);
  if (base_ == nullptr && info.st_size > 0) Require("mapping the archive", {"the archive cannot be mapped"});
}

MappedFile::~MappedFile() {
  if (base_ != nullptr) munmap(base_, size_);
}

const TestHost*& Host();
namespace {
std::string& PlanNote() {
  static std::string note;
  return note;
}
}  // namespace

void NotePlan(const std::string& description) { PlanNote() = description; }

const TestHost*& Host() {
  static const TestHost* host = nullptr;
  return host;
}

// The host is borrowed: Require walks its calls, so the pointer must be replaced or set to null
// before that host is destroyed.
void NoteHost(const TestHost* host) { Host() = host; }

void Require(const char* call, const std::vector<std::string>& violations) {
  if (violations.empty()) return;
  std::fprintf(stderr, "invariant violated after %s:\n%s", call, JoinViolations(violations).c_str());
  if (!PlanNote().empty()) std::fprintf(stderr, "the input's plan: %s\n", PlanNote().c_str());
  if (Host() != nullptr) {
    for (const HostCall& c : Host()->calls) {
      std::string line = "  host: " + c.slot;
      for (const std::string& a : c.args) line += " [" + a + "]";
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
  std::fflush(stderr);
  // Aborting makes libFuzzer report a crash and keep the input. No destructors run, so the
  // workspace's folder stays on disk.
  std::abort();
}

std::vector<std::string> Components(const std::string& archiveName) {
  // Starts with one part, so the result is never empty: "" gives one empty part and "a//b" gives
  // "a", "" and "b". Callers rely on this when they take parts[0] or a remainder by parts.size().
  std::vector<std::string> parts(1);
  for (char c : archiveName) {
    if (c == '/') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

std::string HostForm(const std::string& archiveName) {
  std::string host;
  const std::vector<std::string> parts = Components(archiveName);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i != 0) host += '\\';
    // Only a whole ".." component is replaced; "..a" stays. "../a" becomes "__$UPDIR\a".
    host += parts[i] == ".." ? Updir : parts[i];
  }
  return host;
}

std::vector<std::string> ArchiveForms(const std::string& host, HostString kind) {
  std::vector<std::string> forms;
  for (bool oneAttempt : {false, true}) {
    std::string form;
    switch (kind) {
      case HostString::CurrentPath:
        // One leading '\' is dropped, so "\docs" gives "docs/". Both "" and "\" give an empty
        // prefix without a '/', the top level.
        form = Convert(host, !host.empty() && host[0] == '\\' ? 1 : 0, oneAttempt);
        if (!form.empty()) form += '/';
        break;
      case HostString::SelectedName:
        // Only a token at the start is converted and '\' is kept. Both readings agree here, so a
        // single form results.
        form = UpdirAt(host, 0) ? ".." + host.substr(Updir.size()) : host;
        break;
      case HostString::PackedName:
        form = Convert(host, 0, oneAttempt);
        break;
    }
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(form);
  }
  return forms;
}

FaultPlan ReadFaultPlan(InputTail& tail) {
  FaultPlan plan;
  // All five bytes are taken whether or not a fault is armed, so the parameters read after them
  // keep their places. Changing the order changes what saved inputs mean.
  const unsigned function = tail.Next();
  const unsigned call = tail.Next();
  const unsigned how = tail.Next();
  const unsigned host = tail.Next();
  plan.stopAtStep = tail.Next();
  // Zero arms nothing, and neither does a remainder beyond the end of the function table.
  if (function != 0 && (function - 1) % 32 < static_cast<unsigned>(kFaultFunctionCount)) {
    plan.armed = true;
    plan.function = kFaultFunctions[(function - 1) % 32];
    // Bytes 0 to 191 give calls 1 to 192 one by one; from 192 on the steps are 16 wide, so 193
    // gives call 209 and 255 gives call 1201.
    plan.nth = call < 192 ? 1 + call : 193 + (call - 192) * 16;
    plan.persisting = (how & 1) != 0;
    static const unsigned long others[] = {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
                                           ERROR_FILE_NOT_FOUND};
    // Bits 1 and 2 choose the error: 0 takes the function's typical one, 1 to 3 index `others`
    // from 0.
    plan.error = (how >> 1 & 3) == 0 ? TypicalError(plan.function) : others[(how >> 1 & 3) - 1];
  }
  plan.refuseFreeSpace = (host & 1) != 0;
  plan.refuseMove = (host & 2) != 0;
  // Three fields of two bits, each 0 (none) to 3. A host byte of 0x49 refuses free space, fails
  // the second MakeDirectory and refuses record 1.
  plan.failMakeDirectoryAt = host >> 2 & 3;
  plan.failAllocAt = host >> 4 & 3;
  plan.refuseRecordAt = host >> 6 & 3;
  NotePlan(plan.Describe());
  return plan;
}

std::string FaultPlan::Describe() const {
  std::string text = armed ? std::string(FaultName(function)) + (persisting ? " fails from call " : " fails at call ") +
                                 std::to_string(nth) + " with error " + std::to_string(error)
                           : "no call fails";
  if (refuseFreeSpace) text += "; no free space";
  if (refuseMove) text += "; the move is refused";
  if (failMakeDirectoryAt) text += "; MakeDirectory " + std::to_string(failMakeDirectoryAt) + " fails";
  if (failAllocAt) text += "; AllocMemory " + std::to_string(failAllocAt) + " fails";
  if (refuseRecordAt) text += "; record " + std::to_string(refuseRecordAt) + " refused";
  if (stopAtStep) text += "; stop at step " + std::to_string(stopAtStep);
  return text;
}

void FaultPlan::ApplyTo(TestHost& host) const {
  host.freeSpaceAnswer = refuseFreeSpace ? 0 : 1;
  host.refuseMove = refuseMove;
  host.failMakeDirectoryAt = failMakeDirectoryAt;
  host.failAllocAt = failAllocAt;
  // Added to the host's set, which leaves the separate stopAtStep that a target may set itself
  // untouched.
  if (stopAtStep != 0) host.stopAtSteps.insert(stopAtStep);
}

void FaultPlan::ApplyTo(TestListing& listing) const { listing.refuseAt = refuseRecordAt; }

PlannedCall::PlannedCall(const FaultPlan& plan) {
  releases_ = plan.armed && ReleasesResource(plan.function);
#ifdef PAK_FUZZ_LEAK_CHECKS
  // Leak tracking must be off before the call allocates, so this is decided from the plan, not
  // from whether the fault struck: a release made to fail leaves its resource behind.
  if (releases_) __lsan_disable();
#endif
  FaultReset();
  if (plan.armed) FaultArm(plan.function, plan.nth, plan.error, plan.persisting ? kFaultForever : 1);
}

unsigned PlannedCall::End() {
  if (ended_) return failures_;
  ended_ = true;
  // The count is read before the reset, and leftovers are reclaimed after it, with no fault armed.
  // Targets call End before their checks for open descriptors, so that a planned failure's
  // leftovers are gone by then.
  failures_ = FaultFailures();
  FaultReset();
  if (releases_ && failures_ != 0) FaultReclaimLeftovers();
#ifdef PAK_FUZZ_LEAK_CHECKS
  if (releases_) __lsan_enable();
#endif
  return failures_;
}

// Ends the plan if the target has not done so; after an explicit End, ended_ keeps __lsan_enable
// from being called twice.
PlannedCall::~PlannedCall() { End(); }
