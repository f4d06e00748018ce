// Benchmark of deletion: deleting every entry against listing the same
// archive, and deleting the first or the last entry of a 1 GiB archive
// against copying the archive file. Prints ratios measured side by side.
// Native only: it lets the file system settle with sync() between runs.
//
// Usage: bench_delete [--work DIR] [--skip-large]; built and run with
//   cmake -S . -B build/d-bench -DCMAKE_BUILD_TYPE=Release -DPAK_TESTS=OFF &&
//   cmake --build build/d-bench --target bench_delete && build/d-bench/bench/bench_delete
// It needs about 3 GiB of free space in the work directory (default: the
// system's temporary directory).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "plugin/exports.h"
#include "bench/bench_support.h"
#include "tests/support/program_arguments.h"
#include "hostapi/host_interface.h"

namespace {

namespace fs = std::filesystem;

// The top-level items that the host would select, yielded one by one.
struct TopLevel : PausingSelectionEnumerator {
  struct Item {
    std::string name;
    int directory;
  };
  std::vector<Item> items;
  std::size_t next = 0;

 protected:
  const char* OnNext(int, int* directoryFlag, double* size) override {
    if (next >= items.size()) return nullptr;
    const Item& item = items[next++];
    *directoryFlag = item.directory;
    *size = 0;
    return item.name.c_str();
  }
};

// An archive of `count` entries, `dataSize` bytes each, with the directory at
// its end: a quarter of the entries at the top level, the others spread over
// 50 directories with one subdirectory level. Returns the top-level items.
TopLevel WriteArchive(const std::string& path, std::uint32_t count, std::uint32_t dataSize) {
  TopLevel top;
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < count; ++i) {
    char name[56];
    if (i % 4 == 0) {
      std::snprintf(name, sizeof name, "file%06u.dat", i);
      top.items.push_back({name, 0});
    } else {
      std::snprintf(name, sizeof name, "dir%02u/sub%u/entry%06u.txt", i % 50, i % 3, i);
    }
    names.push_back(name);
  }
  for (unsigned d = 0; d < 50 && d < count; ++d) {
    char name[16];
    std::snprintf(name, sizeof name, "dir%02u", d);
    top.items.push_back({name, 1});
  }

  std::vector<BenchEntry> entries;
  for (const std::string& name : names) entries.push_back(BenchEntry{name, dataSize});
  WriteBenchArchive(path, entries);
  return top;
}

double TimeList(const std::string& path, std::size_t expected) {
  QuietHost host;
  QuietListing listing;
  const Clock::time_point start = Clock::now();
  const BOOL ok = PAKListArchive(&host, path.c_str(), &listing);
  const double t = Seconds(start);
  if (!ok || listing.count != expected) {
    std::fprintf(stderr, "listing failed\n");
    std::exit(1);
  }
  return t;
}

double TimeDelete(const std::string& path, const char* currentPath, TopLevel selection) {
  QuietHost host;
  selection.next = 0;
  const Clock::time_point start = Clock::now();
  const BOOL ok = PAKDeleteFromArchive(&host, path.c_str(), currentPath, &TopLevel::Next,
                                       selection.Context());
  const double t = Seconds(start);
  if (!ok) {
    std::fprintf(stderr, "deletion failed\n");
    std::exit(1);
  }
  return t;
}

// What a tool that rewrites the archive must at least spend: read it whole and
// write it to a new file.
double TimeCopy(const std::string& from, const std::string& to) {
  std::vector<char> buffer(1 << 20);
  const Clock::time_point start = Clock::now();
  std::FILE* in = std::fopen(from.c_str(), "rb");
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (!in || !out) {
    std::fprintf(stderr, "cannot copy %s\n", from.c_str());
    std::exit(1);
  }
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
    std::fwrite(buffer.data(), 1, n, out);
  std::fclose(in);
  std::fclose(out);
  const double t = Seconds(start);
  fs::remove(to);
  return t;
}

// Restores the archive from its pristine copy.
void CopyUntimed(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  Settle();
}

}  // namespace

int main(int argc, char** argv) {
  ProgramArguments arguments("bench_delete", "delete all / list, and 1 GiB: delete first or last / copy");
  arguments.Flag("--skip-large", "leave out the 1 GiB archive")
      .Option("--work", "DIR", "make the work folder in DIR (default: the temporary folder)");
  arguments.Parse(argc, argv);
  const bool large = !arguments.Given("--skip-large");
  const fs::path work = MakeWorkFolder(arguments.Value("--work"), "bench_delete");
  const std::string pristine = (work / "pristine.pak").string();
  const std::string archive = (work / "archive.pak").string();
  const int rounds = 7, largeRounds = 5;

  std::printf("delete every entry (whole top-level selection) / list the same archive, median of %d\n",
              rounds);
  for (std::uint32_t count : {1000u, 10000u, 60000u}) {
    const TopLevel top = WriteArchive(pristine, count, 16);
    std::vector<double> lists, deletes;
    for (int r = 0; r < rounds; ++r) {
      CopyUntimed(pristine, archive);
      lists.push_back(TimeList(archive, count));
      deletes.push_back(TimeDelete(archive, "", top));
      if (fs::file_size(archive) != 12) {
        std::fprintf(stderr, "not every entry was deleted\n");
        return 1;
      }
    }
    const double list = Median(lists), del = Median(deletes);
    std::printf("  %6u entries: list %8.3f ms  delete %8.3f ms  ratio %5.2f\n", count, list * 1e3,
                del * 1e3, del / list);
  }

  if (large) {
    // 1024 entries of 1 MiB: an archive of 1 GiB and a directory of 64 KiB.
    const std::uint32_t count = 1024, size = 1u << 20;
    WriteArchive(pristine, count, size);
    TopLevel first;
    first.items.push_back({"file000000.dat", 0});
    // The last entry in data order, selected in its directory.
    char entry[56], current[32];
    std::snprintf(entry, sizeof entry, "entry%06u.txt", count - 1);
    std::snprintf(current, sizeof current, "dir%02u\\sub%u", (count - 1) % 50, (count - 1) % 3);
    TopLevel last;
    last.items.push_back({entry, 0});

    std::vector<double> copies, firsts, lasts;
    for (int r = 0; r < largeRounds; ++r) {
      Settle();
      copies.push_back(TimeCopy(pristine, (work / "copy.pak").string()));
      CopyUntimed(pristine, archive);
      firsts.push_back(TimeDelete(archive, "", first));
      CopyUntimed(pristine, archive);
      lasts.push_back(TimeDelete(archive, current, last));
      if (fs::file_size(archive) != fs::file_size(pristine) - size - 64) {
        std::fprintf(stderr, "the last entry was not deleted\n");
        return 1;
      }
    }
    const double copy = Median(copies), f = Median(firsts), l = Median(lasts);
    std::printf("1 GiB archive, %u entries of 1 MiB, median of %d: copy of the file %.3f s\n", count,
                largeRounds, copy);
    std::printf("  delete the first entry: %8.3f s   ratio to the copy %.4f\n", f, f / copy);
    std::printf("  delete the last entry:  %8.3f s   ratio to the copy %.5f\n", l, l / copy);
  }
  fs::remove_all(work);
  return 0;
}
