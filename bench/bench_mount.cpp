// Benchmark of pak mount against the commands that do the same work without
// a mount, each side by side in one run, every figure the median of its
// rounds:
//  - every file of a 20,000-entry archive read through a fresh mount (pak
//    mount, then `tar -cf /dev/null -C DIR .`) against pak extract of the
//    archive into a new folder (goal: within 1.5). GNU tar does not read the
//    files' bytes when it writes to /dev/null, so the same tar into a pipe,
//    which reads them all, is shown beside it;
//  - one 1 GiB entry read through the mount with `cat > /dev/null`, the
//    mount's cache warm, against cat of a plain 1 GiB file (goal: at least
//    0.8 of its speed);
//  - `ls -R` of a fresh mount of 100,000 entries against pak list of the
//    archive (goal: within 2).
// Native only; it mounts for real, so it needs /dev/fuse and fusermount3.
//
// Usage: bench_mount [--work DIR] [--rounds N] [--entries N] [--listed N] [--big-mib N]
//   built with cmake --preset bench && cmake --build build/bench --target bench_mount
// It needs about 2.2 GiB in the work folder (default: the temporary folder).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/program_arguments.h"

namespace {

namespace fs = std::filesystem;

const std::string Pak = PAK_CONSOLE;

// The command's wall time, the median of `rounds`; `before` and `after` run
// untimed around each.
template <typename Before, typename After>
double Timed(int rounds, const std::vector<std::string>& command, Before before, After after) {
  std::vector<double> walls;
  for (int r = 0; r < rounds; ++r) {
    before();
    walls.push_back(RunProcess(command).wall);
    after();
  }
  return Median(walls);
}

std::vector<std::string> Shell(const std::string& line) { return {"/bin/sh", "-c", line}; }

void Mount(const std::string& archive, const std::string& folder) {
  RunProcess({Pak, "mount", archive, folder});
}

void Unmount(const std::string& folder) { RunProcess({Pak, "umount", folder}); }

// Entries of `size` bytes, 100 to a folder.
std::vector<BenchEntry> ManyEntries(std::size_t count, std::uint32_t size) {
  std::vector<BenchEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "d%04zu/f%06zu.bin", i / 100, i);
    entries.push_back(BenchEntry{name, size});
  }
  return entries;
}

}  // namespace

int main(int argc, char** argv) {
  ProgramArguments arguments("bench_mount", "pak mount against pak extract, cat and pak list");
  arguments.Option("--work", "DIR", "make the work folder in DIR (default: the temporary folder)")
      .Option("--rounds", "N", "rounds per figure (default 3)")
      .Option("--entries", "N", "entries of the archive read whole (default 20000)")
      .Option("--listed", "N", "entries of the archive listed (default 100000)")
      .Option("--big-mib", "N", "MiB of the large entry (default 1024)");
  arguments.Parse(argc, argv);
  const int rounds = std::atoi(arguments.Value("--rounds", "3").c_str());
  const long entries = std::atol(arguments.Value("--entries", "20000").c_str());
  const long listed = std::atol(arguments.Value("--listed", "100000").c_str());
  const long bigMiB = std::atol(arguments.Value("--big-mib", "1024").c_str());
  if (rounds < 1 || entries < 1 || listed < 1 || bigMiB < 1 || bigMiB > 4000)
    arguments.Refuse("--rounds, --entries, --listed take a number of at least 1, --big-mib 1 to 4000");
  const fs::path work = MakeWorkFolder(arguments.Value("--work"), "bench_mount");
  const std::string mount = (work / "m").string();
  const std::string out = (work / "out").string();
  fs::create_directory(mount);
  const auto nothing = [] {};

  // Every file of the archive.
  const std::string many = (work / "many.pak").string();
  WriteBenchArchive(many, ManyEntries(static_cast<std::size_t>(entries), 4096));
  Settle();
  const double extract = Timed(rounds, {Pak, "extract", "-q", many, "-C", out}, nothing, [&] { fs::remove_all(out); });
  const double mountOnly = Timed(rounds, {Pak, "mount", many, mount}, nothing, [&] { Unmount(mount); });
  const double tarNull = Timed(rounds, Shell("'" + Pak + "' mount '" + many + "' '" + mount + "' && tar -cf /dev/null -C '" +
                                             mount + "' ."), nothing, [&] { Unmount(mount); });
  const double tarPipe = Timed(rounds, Shell("'" + Pak + "' mount '" + many + "' '" + mount + "' && tar -cf - -C '" +
                                             mount + "' . | cat >/dev/null"), nothing, [&] { Unmount(mount); });
  std::printf("%ld entries of 4 KiB, median of %d (wall time)\n", entries, rounds);
  std::printf("  pak extract into a new folder          %8.3f s\n", extract);
  std::printf("  pak mount alone                        %8.3f s\n", mountOnly);
  std::printf("  pak mount + tar -cf /dev/null          %8.3f s   ratio to extract %5.2f (goal: at most 1.5)\n",
              tarNull, tarNull / extract);
  std::printf("  pak mount + tar -cf - | cat, reading   %8.3f s   ratio to extract %5.2f\n", tarPipe,
              tarPipe / extract);
  std::fflush(stdout);
  fs::remove(many);

  // One large entry, warm.
  const std::string big = (work / "big.pak").string();
  const std::string plain = (work / "plain.bin").string();
  const std::uint32_t bigBytes = static_cast<std::uint32_t>(bigMiB << 20);
  WriteBenchArchive(big, {BenchEntry{"big.bin", bigBytes}});
  RunProcess(Shell("head -c " + std::to_string(bigBytes) + " /dev/zero | tr '\\0' a >'" + plain + "'"));
  Settle();
  Mount(big, mount);
  const std::string inMount = mount + "/big.bin";
  RunProcess({"/bin/cat", inMount});
  RunProcess({"/bin/cat", plain});
  const double catMount = Timed(rounds, {"/bin/cat", inMount}, nothing, nothing);
  const double catPlain = Timed(rounds, {"/bin/cat", plain}, nothing, nothing);
  Unmount(mount);
  std::printf("one entry of %ld MiB, warm, median of %d\n", bigMiB, rounds);
  std::printf("  cat of the plain file                  %8.3f s   %7.0f MiB/s\n", catPlain, bigMiB / catPlain);
  std::printf("  cat through the mount                  %8.3f s   %7.0f MiB/s   speed ratio %5.2f (goal: at least 0.8)\n",
              catMount, bigMiB / catMount, catPlain / catMount);
  std::fflush(stdout);
  fs::remove(big);
  fs::remove(plain);

  // A large listing.
  const std::string wide = (work / "wide.pak").string();
  WriteBenchArchive(wide, ManyEntries(static_cast<std::size_t>(listed), 16));
  Settle();
  const double list = Timed(rounds, {Pak, "list", wide}, nothing, nothing);
  const double lsFresh = Timed(rounds, {"/bin/ls", "-R", mount}, [&] { Mount(wide, mount); }, [&] { Unmount(mount); });
  const double lsWithMount = Timed(rounds, Shell("'" + Pak + "' mount '" + wide + "' '" + mount + "' && ls -R '" + mount + "'"),
                                   nothing, [&] { Unmount(mount); });
  std::printf("%ld entries listed, median of %d\n", listed, rounds);
  std::printf("  pak list                               %8.3f s\n", list);
  std::printf("  ls -R of a fresh mount                 %8.3f s   ratio to list %5.2f (goal: at most 2)\n", lsFresh,
              lsFresh / list);
  std::printf("  pak mount + ls -R                      %8.3f s   ratio to list %5.2f\n", lsWithMount,
              lsWithMount / list);
  fs::remove_all(work);
  return 0;
}
