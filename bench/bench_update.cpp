// Benchmark of `pak add --update` against a full re-add: a tree of 100 files
// of 5 MiB (500 MiB in all) is added once; then, three times each, one file
// is changed and the tree is added again with --update (one entry replaced,
// 99 compared and left where they are) and without it (every entry
// replaced). Each time counts until the archive is on disk (`sync` of the
// file): a re-add leaves 500 MiB of written pages that the system writes out
// after the command has ended. Prints the medians and update / full re-add.
// Native only.
//
// Usage: bench_update [--work DIR]; built and run with
//   cmake --preset bench && cmake --build build/bench --target bench_update &&
//   build/bench/bench/bench_update
// It needs about 1.1 GiB in the work directory (default: the system's
// temporary directory).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/program_arguments.h"

namespace {

namespace fs = std::filesystem;

constexpr int Files = 100;
constexpr std::size_t FileSize = 5u << 20;

void WriteFile(const fs::path& path, char fill) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::vector<char> bytes(FileSize, fill);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    std::exit(1);
  }
}

// Runs a pak command and then `sync` of the archive through the shell, and
// returns their time; exits when one fails.
double Timed(const std::string& command, const fs::path& archive) {
  const std::string both = command + " && sync " + archive.string();
  const Clock::time_point start = Clock::now();
  if (std::system(both.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  ProgramArguments arguments("bench_update", "add --update of one changed file of a 500 MB tree / a full re-add");
  arguments.Option("--work", "DIR", "make the work folder in DIR (default: the temporary folder)");
  arguments.Parse(argc, argv);
  const fs::path work = MakeWorkFolder(arguments.Value("--work"), "bench_update");
  fs::create_directories(work / "tree" / "textures");
  for (int i = 0; i < Files; ++i)
    WriteFile(work / "tree" / "textures" / ("t" + std::to_string(i) + ".bin"), static_cast<char>('a' + i % 26));
  const std::string pak = std::string(PAK_CONSOLE) + " add " + (work / "a.pak").string() + " -C " +
                          (work / "tree").string() + " . --quiet";
  const fs::path archive = work / "a.pak";
  Timed(pak, archive);
  std::vector<double> update, full;
  for (int round = 0; round < 3; ++round) {
    WriteFile(work / "tree" / "textures" / "t7.bin", static_cast<char>('A' + round));
    update.push_back(Timed(pak + " --update", archive));
    WriteFile(work / "tree" / "textures" / "t7.bin", static_cast<char>('K' + round));
    full.push_back(Timed(pak, archive));
  }
  const double u = Median(update), f = Median(full);
  std::printf("500 MiB tree, one file of 100 changed, until on disk (medians of 3):\n");
  std::printf("  add --update  %.3f s\n  full re-add   %.3f s\n  update / full re-add  %.3f\n", u, f, u / f);
  fs::remove_all(work);
  return 0;
}
