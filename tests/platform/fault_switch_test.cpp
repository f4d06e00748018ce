// Tests of the fault switch of the POSIX layer: arming, repeat counts, counting, pausing,
// and the failure of every function of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/platform_test_support.h"
#include "tests/support/fault.h"
#include "tests/support/files.h"
#include "tests/support/plugin_api.h"

namespace platform_test {
namespace {

namespace fs = std::filesystem;

using F = FaultFunction;

// Exercises a process-wide switch that makes chosen platform calls fail on demand with a chosen
// last error. The early tests use GetFileAttributesA on an existing directory as a probe, because
// it succeeds unless a fault hits it, so each result shows directly whether the switch acted.
// Arming, call counts and the failure count are shared state, which is why the tests reset before
// arming and again when done. The final test walks a table of cases, one per function, each of
// which prepares its objects, arms the fault through a callback, and checks both the reported
// failure and that nothing changed. It then compares the table with the switch's own function
// list.
TEST(FaultSwitch, TheNthCallFailsOnceWithTheArmedError) {
  SKIP_WITHOUT_FAULT_SWITCH();
  TempDir dir;
  const std::string path = dir.Path();
  // Drops arming and counts left by earlier calls, so that the total of 4 below covers these four
  // calls alone.
  FaultReset();
  FaultArm(F::GetFileAttributesA, 3, 4321);
  // Elements of a braced list are evaluated left to right, so results[0] is surely the first call
  // and results[2] the third. Function arguments would give no such order.
  const DWORD results[] = {GetFileAttributesA(path.c_str()), GetFileAttributesA(path.c_str()),
                           GetFileAttributesA(path.c_str()), GetFileAttributesA(path.c_str())};
  EXPECT_EQ(results[0], static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(results[1], static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(results[2], INVALID_FILE_ATTRIBUTES) << "the third call";
  EXPECT_EQ(results[3], static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)) << "one failure per arming";
  EXPECT_EQ(FaultCalls(F::GetFileAttributesA), 4u);
  EXPECT_EQ(FaultCalls(F::GetFileAttributesExA), 0u) << "each function counts its own calls";
  FaultReset();
  EXPECT_EQ(FaultCalls(F::GetFileAttributesA), 0u);
}

// One row per arming: which of eight calls in a row fail ('x') and which succeed ('.').
struct RepeatCase {
  const char* what;
  // Counted from 1, starting at the arming; 0 arms nothing.
  unsigned nth;
  // How many calls in a row fail, beginning with the nth; 0 arms nothing.
  unsigned times;
  // Must be exactly eight characters, one for each call the test makes.
  const char* pattern;
};

// With nth 2 and times 3, calls 2, 3 and 4 fail, hence ".xxx....". With nth 6 and times 5, only
// calls 6, 7 and 8 are made, so two of the five failures are still due when the row ends.
const RepeatCase kRepeatCases[] = {
    {"the first call, once", 1, 1, "x......."},
    {"the fourth call, once", 4, 1, "...x...."},
    {"three calls from the second on", 2, 3, ".xxx...."},
    {"from the sixth on, more times than are made", 6, 5, ".....xxx"},
    {"for ever from the first", 1, kFaultForever, "xxxxxxxx"},
    {"for ever from the third: a disk that stays full", 3, kFaultForever, "..xxxxxx"},
    {"nth 0 disarms", 0, kFaultForever, "........"},
    {"times 0 disarms", 2, 0, "........"},
};

TEST(FaultSwitch, ARepeatCountFailsThatManyCallsFromTheNthOn) {
  SKIP_WITHOUT_FAULT_SWITCH();
  TempDir dir;
  const std::string path = dir.Path();
  for (const RepeatCase& c : kRepeatCases) {
    SCOPED_TRACE(c.what);
    // Needed in every round: a row such as the one with five failures from the sixth call on ends
    // while still armed, and the counts checked below are per row.
    FaultReset();
    FaultArm(F::GetFileAttributesA, c.nth, 4321, c.times);
    std::string pattern;
    for (int i = 0; i < 8; ++i) {
      // Overwrites the 4321 of the previous round, so that the check below proves this very call
      // set the error.
      SetLastError(kSentinelError);
      const bool failed = GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
      if (failed) {
        EXPECT_EQ(GetLastError(), 4321u) << "call " << i + 1;
      }
      pattern += failed ? 'x' : '.';
    }
    EXPECT_EQ(pattern, c.pattern);
    // The cast matches the unsigned failure count, since std::count gives a signed number.
    EXPECT_EQ(FaultFailures(), static_cast<unsigned>(std::count(pattern.begin(), pattern.end(), 'x')))
        << "every failed call is counted as a failure";
    EXPECT_EQ(FaultCalls(F::GetFileAttributesA), 8u) << "failed calls are counted calls";
  }
  FaultReset();
}

TEST(FaultSwitch, APersistentFaultSparesPausedCallsAndEndsWithAReset) {
  SKIP_WITHOUT_FAULT_SWITCH();
  TempDir dir;
  const std::string path = dir.Path();
  FaultReset();
  // The second call and all later ones fail until the arming is replaced or reset.
  FaultArm(F::GetFileAttributesA, 2, 4321, kFaultForever);
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  {
    // The braces limit the pause to one call; the destructor at the closing brace lets the fault
    // act again.
    const FaultPause pause;
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "a host callback";
  }
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "the fault persists";
  // Of the four calls so far the paused one is left out, which gives 3 counted calls, and the
  // second and third of those failed.
  EXPECT_EQ(FaultCalls(F::GetFileAttributesA), 3u);
  EXPECT_EQ(FaultFailures(), 2u);
  // The nth is counted from this arming and not from the reset: three calls are already counted,
  // yet the next one succeeds and the one after it fails.
  FaultArm(F::GetFileAttributesA, 2, 1234);  // arming again replaces the persistent arming
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), 1234u);
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "a single failure";
  // No call is made between arming and reset, so the success below can come only from the reset,
  // not from a used-up fault.
  FaultArm(F::GetFileAttributesA, 1, 4321, kFaultForever);
  FaultReset();
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "disarmed by the reset";
  FaultReset();
}

TEST(FaultSwitch, ArmingAgainReplacesAndResetDisarms) {
  SKIP_WITHOUT_FAULT_SWITCH();
  TempDir dir;
  const std::string path = dir.Path();
  FaultReset();
  FaultArm(F::GetFileAttributesA, 1, 4321);
  // If both armings were kept, the first call below would fail with 4321. It succeeds and the
  // second fails with 1234, so one function holds one arming.
  FaultArm(F::GetFileAttributesA, 2, 1234);
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  SetLastError(kSentinelError);
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), 1234u);
  FaultArm(F::GetFileAttributesA, 1, 4321);
  FaultReset();
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "disarmed by the reset";
  FaultReset();
}

// What failed releases leave (a view, a mapping, a file handle) stays held until the
// reclaim gives it back, as the end of a process would: then the file opens without
// sharing again and the old handle is closed.
TEST(FaultSwitch, TheReclaimGivesBackWhatFailedReleasesLeft) {
  SKIP_WITHOUT_FAULT_SWITCH();
  TempDir dir;
  const std::string path = dir.Path("held.bin");
  WriteFileBytes(path, "some bytes");
  // Share mode 0 makes the open fail while any other handle to the file is open, so this doubles
  // as the probe for whether the file is still held.
  auto openAlone = [&] {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  };
  const HANDLE file = openAlone();
  // The following steps build on each other's results, so a failure here ends the test instead of
  // passing bad handles on.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  void* const view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  FaultReset();
  // Faults of different functions are armed side by side. One failure is enough for the view,
  // while the endless one on CloseHandle covers both the mapping and the file.
  FaultArm(F::UnmapViewOfFile, 1, ERROR_INVALID_ADDRESS);
  FaultArm(F::CloseHandle, 1, ERROR_INVALID_HANDLE, kFaultForever);
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_FALSE(CloseHandle(mapping));
  EXPECT_FALSE(CloseHandle(file));
  // Disarms CloseHandle but leaves the held objects alone, as the next open shows. CreateFileA was
  // never armed, so that open fails because of the sharing conflict.
  FaultReset();
  EXPECT_EQ(openAlone(), INVALID_HANDLE_VALUE) << "still held";

  FaultReclaimLeftovers();
  const HANDLE again = openAlone();
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  // Closed before the old handle is tried: if the new handle had received the same value, closing
  // `file` first would succeed and hide what the next check looks for.
  EXPECT_TRUE(CloseHandle(again));
  EXPECT_FALSE(CloseHandle(file)) << "the reclaim closed it";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(FaultSwitch, CallsDuringAPauseAreNeitherCountedNorFailed) {
  SKIP_WITHOUT_FAULT_SWITCH();
  TempDir dir;
  const std::string path = dir.Path();
  FaultReset();
  FaultArm(F::GetFileAttributesA, 1, 4321);
  {
    const FaultPause pause;
    {
      // Pauses nest: when this one ends, the outer one must still hold, which the call after the
      // inner block checks.
      const FaultPause inner;  // a callback inside a callback
      EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "nested pause";
    }
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "outer pause";
  }
  EXPECT_EQ(FaultCalls(F::GetFileAttributesA), 0u);
  EXPECT_EQ(FaultFailures(), 0u);
  // Proves that 4321 is set by the next call and is not left over.
  SetLastError(kSentinelError);
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the armed call is the first one after the pause";
  EXPECT_EQ(GetLastError(), 4321u);
  EXPECT_EQ(FaultCalls(F::GetFileAttributesA), 1u);
  EXPECT_EQ(FaultFailures(), 1u);
  FaultReset();
  EXPECT_EQ(FaultFailures(), 0u) << "the reset clears the failures";
}

// One row per function: its failure is the one a real failure gives, and it has no effect.
struct FaultCase {
  // Selects the fault to arm, labels the trace, and marks the function as covered.
  FaultFunction function;
  // Prepares, calls `arm` to arm the fault on the next call of `function`, calls it,
  // and checks.
  std::function<void(const TempDir& dir, const std::function<void()>& arm)> run;
};

// Each case reads the last error right after the failing call, before a later call can replace it.
const DWORD kArmedError = 4321;

// Builds the table of cases. Each one does its preparation before `arm`, since the arming hits the
// very next call of the function. The fault is spent by that call, so the same function works
// again afterwards, and several cases use this to show that the object survived.
std::vector<FaultCase> FaultCases() {
  return {
      {F::CreateFileA,
       [](const TempDir& dir, const std::function<void()>& arm) {
         arm();
         // OPEN_ALWAYS would create the missing file, so its absence afterwards shows that the
         // failure came before any effect.
         EXPECT_EQ(Open(dir.Path("new"), kReadWrite, kShareNone, OPEN_ALWAYS), INVALID_HANDLE_VALUE);
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_EQ(SizeOf(dir.Path("new")), -1) << "nothing is created";
       }},
      {F::ReadFile,
       [](const TempDir& dir, const std::function<void()>& arm) {
         WriteFileBytes(dir.Path("f"), "abc");
         HANDLE file = Open(dir.Path("f"), kRead, kShareNone, OPEN_EXISTING);
         char buffer[8];
         // A value no read of this buffer can give, so the 0 checked below must have been written
         // by the failing call.
         DWORD read = kSentinelCount;
         arm();
         EXPECT_FALSE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_EQ(read, 0u);
         // The buffer has room for all 3 bytes; had the failed call moved the file pointer, this
         // read would return fewer.
         EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
         EXPECT_EQ(read, 3u) << "nothing was consumed";
         CloseHandle(file);
       }},
      {F::WriteFile,
       [](const TempDir& dir, const std::function<void()>& arm) {
         HANDLE file = Open(dir.Path("f"), kWrite, kShareNone, CREATE_NEW);
         DWORD written = kSentinelCount;
         arm();
         EXPECT_FALSE(WriteFile(file, "abc", 3, &written, nullptr));
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_EQ(written, 0u);
         CloseHandle(file);
         EXPECT_EQ(SizeOf(dir.Path("f")), 0) << "nothing is written";
       }},
      {F::SetFilePointer,
       [](const TempDir& dir, const std::function<void()>& arm) {
         WriteFileBytes(dir.Path("f"), "abc");
         HANDLE file = Open(dir.Path("f"), kRead, kShareNone, OPEN_EXISTING);
         arm();
         EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
         EXPECT_EQ(GetLastError(), kArmedError);
         // Position itself calls SetFilePointer, which works again because the single fault is
         // used up.
         EXPECT_EQ(Position(file), 0u) << "the pointer stays";
         CloseHandle(file);
       }},
      {F::SetEndOfFile,
       [](const TempDir& dir, const std::function<void()>& arm) {
         WriteFileBytes(dir.Path("f"), "abc");
         HANDLE file = Open(dir.Path("f"), kReadWrite, kShareNone, OPEN_EXISTING);
         // Puts the pointer at 1, so that a call that took effect would cut the file from 3 bytes
         // to 1.
         SetFilePointer(file, 1, nullptr, FILE_BEGIN);
         arm();
         EXPECT_FALSE(SetEndOfFile(file));
         EXPECT_EQ(GetLastError(), kArmedError);
         CloseHandle(file);
         EXPECT_EQ(SizeOf(dir.Path("f")), 3) << "the size stays";
       }},
      {F::CloseHandle,
       [](const TempDir& dir, const std::function<void()>& arm) {
         HANDLE file = Open(dir.Path("f"), kReadWrite, kShareNone, CREATE_NEW);
         arm();
         EXPECT_FALSE(CloseHandle(file));
         EXPECT_EQ(GetLastError(), kArmedError);
         DWORD written = 0;
         EXPECT_TRUE(WriteFile(file, "x", 1, &written, nullptr)) << "the handle stays open";
         // The second attempt must succeed, which it could not if the failed one had already
         // released the handle.
         EXPECT_TRUE(CloseHandle(file));
       }},
      {F::GetFileAttributesExA,
       [](const TempDir& dir, const std::function<void()>& arm) {
         WIN32_FILE_ATTRIBUTE_DATA data;
         // Fills every byte with 0xCC, so an untouched four-byte field reads 0xCCCCCCCC, the value
         // of kSentinelCount.
         std::memset(&data, 0xCC, sizeof data);
         arm();
         EXPECT_FALSE(GetFileAttributesExA(dir.Path().c_str(), GetFileExInfoStandard, &data));
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_EQ(data.dwFileAttributes, kSentinelCount) << "nothing is filled in";
       }},
      {F::GetFileAttributesA,
       [](const TempDir& dir, const std::function<void()>& arm) {
         arm();
         EXPECT_EQ(GetFileAttributesA(dir.Path().c_str()), INVALID_FILE_ATTRIBUTES);
         EXPECT_EQ(GetLastError(), kArmedError);
       }},
      {F::DeleteFileA,
       [](const TempDir& dir, const std::function<void()>& arm) {
         WriteFileBytes(dir.Path("f"), "abc");
         arm();
         EXPECT_FALSE(DeleteFileA(dir.Path("f").c_str()));
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_EQ(SizeOf(dir.Path("f")), 3) << "the file stays";
       }},
      {F::CreateDirectoryA,
       [](const TempDir& dir, const std::function<void()>& arm) {
         arm();
         EXPECT_FALSE(CreateDirectoryA(dir.Path("d").c_str(), nullptr));
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_EQ(GetFileAttributesA(dir.Path("d").c_str()), INVALID_FILE_ATTRIBUTES);
       }},
      {F::RemoveDirectoryA,
       [](const TempDir& dir, const std::function<void()>& arm) {
         // ASSERT leaves only this lambda; the calling test goes on with its own checks and the
         // next case.
         ASSERT_TRUE(CreateDirectoryA(dir.Path("d").c_str(), nullptr));
         arm();
         EXPECT_FALSE(RemoveDirectoryA(dir.Path("d").c_str()));
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_EQ(GetFileAttributesA(dir.Path("d").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
       }},
      {F::GetTempFileNameA,
       [](const TempDir& dir, const std::function<void()>& arm) {
         char name[MAX_PATH] = "untouched";
         arm();
         // With 0 as the unique number a successful call picks a name and creates the file, so the
         // empty directory checked below is a real test of having no effect.
         EXPECT_EQ(GetTempFileNameA(dir.Path().c_str(), "Wox", 0, name), 0u);
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_STREQ(name, "untouched");
         EXPECT_TRUE(fs::is_empty(dir.path())) << "no file is made";
       }},
      {F::GetFullPathNameA,
       [](const TempDir& dir, const std::function<void()>& arm) {
         char buffer[MAX_PATH] = "untouched";
         arm();
         EXPECT_EQ(GetFullPathNameA(dir.Path().c_str(), MAX_PATH, buffer, nullptr), 0u);
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_STREQ(buffer, "untouched");
       }},
      {F::CreateFileMappingA,
       [](const TempDir& dir, const std::function<void()>& arm) {
         WriteFileBytes(dir.Path("f"), "abc");
         HANDLE file = Open(dir.Path("f"), kReadWrite, kShareNone, OPEN_EXISTING);
         arm();
         EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
         EXPECT_EQ(GetLastError(), kArmedError);
         // Win32 refuses to shrink a file that has a mapping, so cutting it to 1 byte works only
         // if the failed call left none behind.
         SetFilePointer(file, 1, nullptr, FILE_BEGIN);
         EXPECT_TRUE(SetEndOfFile(file)) << "no mapping holds the size";
         CloseHandle(file);
       }},
      {F::MapViewOfFile,
       [](const TempDir& dir, const std::function<void()>& arm) {
         WriteFileBytes(dir.Path("f"), "abc");
         HANDLE file = Open(dir.Path("f"), kRead, kShareNone, OPEN_EXISTING);
         HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
         arm();
         // Zero offset and zero length ask for the whole file, a valid request that would succeed
         // without the fault.
         EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0), nullptr);
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_TRUE(CloseHandle(mapping));
         EXPECT_TRUE(CloseHandle(file));
       }},
      {F::UnmapViewOfFile,
       [](const TempDir& dir, const std::function<void()>& arm) {
         WriteFileBytes(dir.Path("f"), "abc");
         HANDLE file = Open(dir.Path("f"), kRead, kShareNone, OPEN_EXISTING);
         HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
         const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
         arm();
         EXPECT_FALSE(UnmapViewOfFile(view));
         EXPECT_EQ(GetLastError(), kArmedError);
         // Reads through the pointer after the failed unmap, which needs the pages to be still
         // mapped; only the next call really releases them.
         EXPECT_EQ(std::string(view, 3), "abc") << "the view stays";
         EXPECT_TRUE(UnmapViewOfFile(view));
         CloseHandle(mapping);
         CloseHandle(file);
       }},
      {F::HeapAlloc,
       [](const TempDir&, const std::function<void()>& arm) {
         arm();
         EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, 16), nullptr);
         EXPECT_EQ(GetLastError(), kArmedError);
       }},
      {F::HeapFree,
       [](const TempDir&, const std::function<void()>& arm) {
         char* block = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, 16));
         arm();
         EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, block));
         EXPECT_EQ(GetLastError(), kArmedError);
         block[0] = 'x';  // still ours
         EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, block));
       }},
      {F::CharLowerBuffA,
       [](const TempDir&, const std::function<void()>& arm) {
         // A writable array, because the function changes the text in place.
         char text[] = "ABC";
         arm();
         EXPECT_EQ(CharLowerBuffA(text, 3), 0u);
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_STREQ(text, "ABC");
       }},
      {F::CompareStringA,
       [](const TempDir&, const std::function<void()>& arm) {
         arm();
         // A successful comparison returns 1, 2 or 3, and these two strings are equal when case is
         // ignored, so 0 can only mean failure.
         EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, "a", -1, "A", -1), 0);
         EXPECT_EQ(GetLastError(), kArmedError);
       }},
      {F::LCMapStringA,
       [](const TempDir&, const std::function<void()>& arm) {
         char key[16] = "untouched";
         arm();
         EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, "A", -1, key,
                                sizeof key),
                   0);
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_STREQ(key, "untouched");
       }},
      {F::LoadStringA,
       [](const TempDir&, const std::function<void()>& arm) {
         char buffer[64];
         arm();
         // Uses an id from the module's own message list, so that the 0 is not the result of an
         // unknown string.
         EXPECT_EQ(LoadStringA(PluginModule(), kMessages[0].id, buffer, sizeof buffer), 0);
         EXPECT_EQ(GetLastError(), kArmedError);
       }},
  };
}

// Runs every case in the same frame and then checks that the table is complete, so a function
// added to the switch without a case makes this test fail.
TEST(FaultSwitch, EveryFunctionFailsAsForRealAndWithoutEffect) {
  SKIP_WITHOUT_FAULT_SWITCH();
  std::set<FaultFunction> covered;
  // The temporary vector lives until the loop ends, so the reference `c`, also captured by the
  // callback below, stays valid throughout.
  for (const FaultCase& c : FaultCases()) {
    SCOPED_TRACE(FaultName(c.function));
    covered.insert(c.function);
    // A fresh directory for each case: several reuse the names "f" and "d", and the one for
    // temporary names expects it to be empty.
    TempDir dir;
    c.run(dir, [&c] {
      // Clears what the preparation counted. It has to come before the arming, which it would
      // otherwise undo.
      FaultReset();
      FaultArm(c.function, 1, kArmedError);
    });
    // Not an exact count, because cases differ: ReadFile is called twice after arming, HeapAlloc
    // once.
    EXPECT_GE(FaultCalls(c.function), 1u) << "the calls are counted";
    // Exactly one: the armed call did fail, and no later call of the case did.
    EXPECT_EQ(FaultFailures(), 1u);
    FaultReset();
  }
  // Checks from the switch's list towards the table. `covered` is a set, so a missing case is
  // found here, but two cases for one function would go unnoticed.
  for (FaultFunction function : kFaultFunctions)
    EXPECT_EQ(covered.count(function), 1u) << FaultName(function) << " has no case";
}

}  // namespace
}  // namespace platform_test
