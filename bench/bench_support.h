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
#include "hostlib/pausing_callbacks.h"

using Clock = std::chrono::steady_clock;

// Does what a host must and nothing more; any message is unexpected. Its slots pause the
// fault switch, as every host of ours does.
struct QuietHost : PausingHostServices {
 protected:
  int OnShowMessage(const char* text, const char*, int) override {
    std::fprintf(stderr, "unexpected message: %s\n", text);
    return AnswerNo;
  }
  int OnMakeDirectory(const char*, int) override { return 1; }
  int OnCheckFreeSpace(const char*, double, const char*) override { return 1; }
  void OnBeginProgress(const char*) override {}
  void OnSetProgressTotal(double) override {}
  void OnSetProgressText(const char*) override {}
  int OnStepProgress(DWORD) override { return 1; }
  void OnEndProgress() override {}
  void OnRemoveDirectoryTree(const char*) override {}
  int OnMoveTree(const char*, const char*, const char*, const char*) override { return 1; }
  void OnCompileMask(char*, const char*) override {}
  int OnMatchMask(const char*, const char*, int) override { return 0; }
  void* OnAllocMemory(DWORD bytes) override { return std::malloc(bytes ? bytes : 1); }
  void OnFreeMemory(void* memory) override { std::free(memory); }
};

// Counts the records it is given and frees their names at once.
struct QuietListing : PausingHostDirectory {
  std::size_t count = 0;

 protected:
  void OnClearListing() override { count = 0; }
  BOOL OnAddFileRecord(const char*, HostFileRecord* record) override {
    std::free(record->name);
    ++count;
    return TRUE;
  }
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
