// Benchmark of replacing adds, which copy the new data behind the end of the
// file before they remove anything: against the remove-first order that an
// add used before, run here as a delete of the replaced entries followed by
// an add of the same files, which then replace nothing (the same moves and
// reads, in two calls). Prints the ratios for a replacing add of one entry in
// the middle of a 1 GiB archive and for a re-add of a whole tree.
//
// Usage: bench_replace [--work DIR]; built and run with
//   cmake -S . -B build/r-bench -DCMAKE_BUILD_TYPE=Release -DPAK_TESTS=OFF &&
//   cmake --build build/r-bench --target bench_replace && build/r-bench/bench/bench_replace
// It needs about 4 GiB of free space in the work directory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_support.h"
#include "tests/support/program_arguments.h"
#include "hostapi/host_interface.h"
#include "plugin/exports.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

// The files to add, relative to the source directory: their names and sizes.
struct Files {
  std::vector<std::string> names;
  std::vector<double> sizes;
  std::size_t next = 0;

  const char* Take(int* directoryFlag, double* size) {
    if (next >= names.size()) return nullptr;
    *directoryFlag = 0;
    *size = sizes[next];
    return names[next++].c_str();
  }
  static const char* WINAPI NextSource(int, DWORD*, int* directoryFlag, double* size,
                                       EnumeratorContext context) {
    return reinterpret_cast<Files*>(context)->Take(directoryFlag, size);
  }
  static const char* WINAPI NextSelected(int, int* directoryFlag, double* size,
                                         EnumeratorContext context) {
    return reinterpret_cast<Files*>(context)->Take(directoryFlag, size);
  }
};

void Check(BOOL ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n", what);
  std::exit(1);
}

// Writes the source files: `count` files of `size` bytes at the top level.
Files WriteSources(const fs::path& directory, std::uint32_t count, std::uint32_t size,
                   const char* format) {
  Files files;
  std::vector<char> data(size, 'N');
  fs::create_directories(directory);
  for (std::uint32_t i = 0; i < count; ++i) {
    char name[56];
    std::snprintf(name, sizeof name, format, i);
    std::ofstream(directory / name, std::ios::binary).write(data.data(), size);
    files.names.push_back(name);
    files.sizes.push_back(size);
  }
  return files;
}

struct Times {
  double replacing;   // one replacing add
  double removeFirst; // the delete, then the add
};

Times TimeBoth(const std::string& pristine, const std::string& archive, const std::string& source,
               Files& files) {
  QuietHost host;
  const std::string archiveName = HostPath(archive);
  const std::string sourceDirectory = HostPath(source);
  auto fresh = [&] {
    fs::copy_file(pristine, archive, fs::copy_options::overwrite_existing);
    sync();
    files.next = 0;
  };
  Times t{};
  fresh();
  Clock::time_point start = Clock::now();
  Check(PAKPackToArchive(&host, archiveName.c_str(), "", 0, sourceDirectory.c_str(), &Files::NextSource,
                         reinterpret_cast<EnumeratorContext>(&files)),
        "the replacing add");
  t.replacing = Seconds(start);
  const std::uintmax_t replacedSize = fs::file_size(archive);

  fresh();
  start = Clock::now();
  Check(PAKDeleteFromArchive(&host, archiveName.c_str(), "", &Files::NextSelected,
                             reinterpret_cast<EnumeratorContext>(&files)),
        "the delete");
  files.next = 0;
  Check(PAKPackToArchive(&host, archiveName.c_str(), "", 0, sourceDirectory.c_str(), &Files::NextSource,
                         reinterpret_cast<EnumeratorContext>(&files)),
        "the add after the delete");
  t.removeFirst = Seconds(start);
  if (fs::file_size(archive) != replacedSize) {
    std::fprintf(stderr, "the two orders gave archives of different sizes\n");
    std::exit(1);
  }
  return t;
}

void Report(const char* what, const std::string& pristine, const std::string& archive,
            const std::string& source, Files& files) {
  std::vector<double> replacing, removeFirst;
  for (int round = 0; round < 3; ++round) {
    const Times t = TimeBoth(pristine, archive, source, files);
    replacing.push_back(t.replacing);
    removeFirst.push_back(t.removeFirst);
  }
  const double a = Median(replacing), b = Median(removeFirst);
  std::printf("%-44s %12.1f %12.1f %8.2f\n", what, a * 1000, b * 1000, a / b);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  ProgramArguments arguments("bench_replace", "a replacing add / the remove-first order");
  arguments.Option("--work", "DIR", "make the work folder in DIR (default: the temporary folder)");
  arguments.Parse(argc, argv);
  const fs::path work = MakeWorkFolder(arguments.Value("--work"), "bench_replace");
  const std::string pristine = (work / "pristine.pak").string();
  const std::string archive = (work / "a.pak").string();
  std::printf("%-44s %12s %12s %8s\n", "case", "adds ms", "today ms", "ratio");

  {
    // 64 entries of 16 MiB; entry 32 is replaced by a file of the same size.
    std::vector<BenchEntry> entries;
    for (std::uint32_t i = 0; i < 64; ++i) entries.push_back({"e" + std::to_string(i) + ".bin", 16u << 20});
    WriteBenchArchive(pristine, entries);
    const fs::path source = work / "one";
    Files files = WriteSources(source, 1, 16u << 20, "e32.bin");
    Report("one entry of 16 MiB in the middle of 1 GiB", pristine, archive, source.string(), files);
  }
  {
    // A tree of 4,000 files of 16 KiB (64 MiB), added again whole.
    std::vector<BenchEntry> entries;
    for (std::uint32_t i = 0; i < 4000; ++i) {
      char name[56];
      std::snprintf(name, sizeof name, "f%05u.dat", i);
      entries.push_back({name, 16u << 10});
    }
    WriteBenchArchive(pristine, entries);
    const fs::path source = work / "tree";
    Files files = WriteSources(source, 4000, 16u << 10, "f%05u.dat");
    Report("a re-add of 4,000 files of 16 KiB (64 MiB)", pristine, archive, source.string(), files);
  }
  fs::remove_all(work);
  return 0;
}
