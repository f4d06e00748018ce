// Benchmark of packing: adding N files to an archive that already holds N
// other entries, against copying the same source bytes into one file in the
// same run. Prints the ratio for N = 1,000, 10,000 and 60,000; the goal is
// below 3 at every size, not growing with N.
//
// Build and run (optimised, native):
//   cmake --preset bench && cmake --build build/bench --target bench_pack &&
//   build/bench/bench/bench_pack [--work DIR]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/exports.h"
#include "bench/bench_support.h"
#include "tests/support/program_arguments.h"
#include "hostapi/host_interface.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

// The selected files, relative to the source directory, with their sizes.
struct Sources : PausingSourceEnumerator {
  std::vector<std::string> names;
  std::vector<double> sizes;
  std::uintmax_t total = 0;
  std::size_t next = 0;

 protected:
  const char* OnNext(int, DWORD*, int* directoryFlag, double* size) override {
    if (next >= names.size()) return nullptr;
    *directoryFlag = 0;
    *size = sizes[next];
    return names[next++].c_str();
  }
};

// n source files of 64 to 2,111 bytes, in 16 directories; names with capitals
// as a host would yield them.
Sources WriteSources(const fs::path& root, std::uint32_t n) {
  Sources sources;
  std::vector<char> data(4096);
  for (std::uint32_t i = 0; i < n; ++i) {
    char directory[16], file[32];
    std::snprintf(directory, sizeof directory, "Dir%02u", i % 16);
    std::snprintf(file, sizeof file, "File%06u.Dat", i);
    const std::uint32_t size = 64 + (i * 37) % 2048;
    std::memset(data.data(), 'a' + i % 26, size);
    fs::create_directories(root / directory);
    std::ofstream(root / directory / file, std::ios::binary).write(data.data(), size);
    sources.names.push_back(std::string(directory) + "\\" + file);
    sources.sizes.push_back(size);
    sources.total += size;
  }
  return sources;
}

// An archive of n entries of 256 bytes, none named like a source file, with
// the directory at its end.
std::string OtherEntries(std::uint32_t n) {
  ArchiveBuilder builder;
  for (std::uint32_t i = 0; i < n; ++i) {
    char name[56] = {};
    std::snprintf(name, sizeof name, "old%02u/entry%06u.bin", i % 16, i);
    builder.AddFilled(name, 256, 'o');
  }
  return builder.Build();
}

double TimeAddition(const std::string& archive, const std::string& before, const std::string& source,
                    Sources& sources) {
  std::ofstream(archive, std::ios::binary | std::ios::trunc).write(before.data(), before.size());
  sources.next = 0;
  QuietHost host;
  const std::string archiveName = HostPath(archive);
  const std::string sourceDirectory = HostPath(source);
  const Clock::time_point start = Clock::now();
  const BOOL ok = PAKPackToArchive(&host, archiveName.c_str(), "", 0, sourceDirectory.c_str(),
                                   &Sources::Next, sources.Context());
  const double t = Seconds(start);
  // The old directory is reclaimed; the data and a record per file are added.
  const std::uintmax_t expected = before.size() + sources.total + 64 * sources.names.size();
  if (!ok || fs::file_size(archive) != expected) {
    std::fprintf(stderr, "the addition failed\n");
    std::exit(1);
  }
  return t;
}

// The same source bytes, each file opened and read whole and written to one
// file, through the same file calls.
double TimeCopy(const std::string& target, const std::string& source, const Sources& sources) {
  std::vector<char> buffer(1 << 16);
  const Clock::time_point start = Clock::now();
  HANDLE out = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  for (std::size_t i = 0; i < sources.names.size(); ++i) {
    const std::string path = HostPath(source) + "\\" + sources.names[i];
    HANDLE in = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD read = 0, written = 0;
    if (in == INVALID_HANDLE_VALUE ||
        !ReadFile(in, buffer.data(), static_cast<DWORD>(sources.sizes[i]), &read, nullptr) ||
        !WriteFile(out, buffer.data(), read, &written, nullptr)) {
      std::fprintf(stderr, "the copy failed at %s\n", path.c_str());
      std::exit(1);
    }
    CloseHandle(in);
  }
  CloseHandle(out);
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  ProgramArguments arguments("bench_pack", "add N files / copy the same bytes into one file");
  arguments.Option("--work", "DIR", "make the work folder in DIR (default: the temporary folder)");
  arguments.Parse(argc, argv);
  const fs::path work = MakeWorkFolder(arguments.Value("--work"), "bench_pack");
  std::printf("%8s %12s %12s %8s\n", "files", "add ms", "copy ms", "ratio");
  for (const std::uint32_t n : {1000u, 10000u, 60000u}) {
    fs::remove_all(work);
    fs::create_directories(work / "src");
    Sources sources = WriteSources(work / "src", n);
    const std::string before = OtherEntries(n);
    const std::string archive = (work / "a.pak").string();
    const std::string copy = (work / "copy.bin").string();
    const std::string source = (work / "src").string();

    TimeCopy(copy, source, sources);  // brings the sources into the page cache
    std::vector<double> add, plain;
    for (int round = 0; round < 5; ++round) {
      plain.push_back(TimeCopy(copy, source, sources));
      add.push_back(TimeAddition(archive, before, source, sources));
    }
    const double a = Median(add), c = Median(plain);
    std::printf("%8u %12.2f %12.2f %8.2f\n", n, a * 1000, c * 1000, a / c);
    std::fflush(stdout);
  }
  fs::remove_all(work);
  return 0;
}
