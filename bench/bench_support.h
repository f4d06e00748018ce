// What the benchmarks share: a host that records nothing, so that the
// figures are the plug-in's, an archive writer and timing helpers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hostapi/host_interface.h"

using Clock = std::chrono::steady_clock;

// Does what a host must and nothing more; any message is unexpected.
struct QuietHost : HostServices {
  int WINAPI ShowMessage(const char* text, const char*, int) override {
    std::fprintf(stderr, "unexpected message: %s\n", text);
    return AnswerNo;
  }
  int WINAPI MakeDirectory(const char*, int) override { return 1; }
  int WINAPI CheckFreeSpace(const char*, double, const char*) override { return 1; }
  void WINAPI BeginProgress(const char*) override {}
  void WINAPI SetProgressTotal(double) override {}
  void WINAPI SetProgressText(const char*) override {}
  int WINAPI StepProgress(DWORD) override { return 1; }
  void WINAPI EndProgress() override {}
  void WINAPI RemoveDirectoryTree(const char*) override {}
  int WINAPI MoveTree(const char*, const char*, const char*, const char*) override { return 1; }
  void WINAPI CompileMask(char*, const char*) override {}
  int WINAPI MatchMask(const char*, const char*, int) override { return 0; }
  void WINAPI Reserved12() override { std::abort(); }
  void* WINAPI AllocMemory(DWORD bytes) override { return std::malloc(bytes ? bytes : 1); }
  void WINAPI FreeMemory(void* memory) override { std::free(memory); }
};

// Counts the records it is given and frees their names at once.
struct QuietListing : HostDirectory {
  void WINAPI ClearListing() override { count = 0; }
  BOOL WINAPI AddFileRecord(const char*, HostFileRecord* record) override {
    std::free(record->name);
    ++count;
    return TRUE;
  }
  std::size_t count = 0;
};

// One entry of a benchmark archive: its name and the size of its data.
struct BenchEntry {
  std::string name;
  std::uint32_t size;
};

// Writes an archive straight to disk: the header, the data of the entries in
// their order (entry i filled with the byte 'a' + i % 26), and the directory
// at the end. Exits on a write error.
void WriteBenchArchive(const std::string& path, const std::vector<BenchEntry>& entries);

double Seconds(Clock::time_point start);
double Median(std::vector<double> values);

// What a process took: wall time, and the processor time it used in user
// and in system mode, which other work on the machine disturbs less.
struct ProcessTimes {
  double wall = 0;
  double user = 0;
  double system = 0;
};

// Runs a command as a process with stdin and stdout on /dev/null and
// returns its times; exits when it fails.
ProcessTimes RunProcess(const std::vector<std::string>& command);

// Writes everything out and waits for the file system to settle, so that a
// timed command starts on clean pages, as with an archive that has lain on
// disk, and does not wait for the write-back of what came before it.
void Settle();

// The path of the running benchmark, to run its own reference modes.
std::string SelfPath();
