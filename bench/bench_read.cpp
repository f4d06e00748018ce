// Read-side benchmark: listing archives of 1,000, 10,000 and 60,000 entries
// (time per entry and how it grows), extracting 20,000 files named one by one
// against the same files as one selected folder, and extracting an archive of
// 1 GiB made of large and of many small entries, each divided by the time to
// copy the same bytes into the same number of files, measured side by side.
// Usage: bench_read [--mib N]   (the size of the extracted archives in MiB,
//                                1 to 4000, default 1024)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/program_arguments.h"
#include "hostlib/directory_work.h"
#include "hostlib/wildcard_mask.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/plugin_api.h"

namespace fs = std::filesystem;

namespace {

double Timed(const std::function<void()>& work) {
  const Clock::time_point start = Clock::now();
  work();
  return Seconds(start);
}

// Keeps the smallest of the measured times, since a run slowed by other work on the machine can
// only be longer. `prepare` runs before each round and outside the clock, so folder cleanup never
// counts. The start value 1e300 is larger than any real time, so the first round replaces it; with
// `rounds` at 0 it would be returned as it is.
double Fastest(int rounds, const std::function<void()>& prepare, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    prepare();
    best = std::min(best, Timed(work));
  }
  return best;
}

// Ends the process and does not return, so callers carry on after it without a branch of their
// own.
void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_read: %s\n", what.c_str());
  std::exit(1);
}

// A host that does the directory work a file manager does for an extraction,
// and records nothing.
struct ExtractingHost : QuietHost {
  // Callers treat any message as a failed extraction, even when the plug-in's call itself returned
  // success.
  unsigned messages = 0;
  double moveSeconds = 0;  // spent in the host's move of the tree

 protected:
  int OnShowMessage(const char* text, const char* caption, int style) override {
    ++messages;
    return QuietHost::OnShowMessage(text, caption, style);
  }
  int OnMakeDirectory(const char* path, int) override { return MakeDirectoryTree(path) ? 1 : 0; }
  void OnRemoveDirectoryTree(const char* directory) override { RemoveTree(directory); }
  // Only the move is timed here, and the times add up over the host's life. A fresh host per
  // extraction therefore holds the move time of that extraction alone.
  int OnMoveTree(const char* source, const char* target, const char*, const char*) override {
    const Clock::time_point start = Clock::now();
    const bool moved = MoveTreeMerging(source, target);
    moveSeconds += Seconds(start);
    return moved ? 1 : 0;
  }
  void OnCompileMask(char* slot, const char* mask) override { CompileWildcardMask(slot, mask); }
  int OnMatchMask(const char* name, const char* slot, int hasDot) override {
    return MatchWildcardMask(name, slot, hasDot) ? 1 : 0;
  }
};

// ---- Listing ----

std::string ListingArchive(unsigned entries) {
  ArchiveBuilder builder;
  char name[64];
  for (unsigned i = 0; i < entries; ++i) {
    std::snprintf(name, sizeof name, "dir%03u/sub/file%05u.dat", i % 100, i);
    builder.Add(name, std::string(16, static_cast<char>(i)));
  }
  return builder.Build();
}

void BenchListing(const TempDir& dir) {
  std::printf("Listing (PAKListArchive; fastest of several runs)\n");
  std::printf("  %8s %12s %14s %22s\n", "entries", "time ms", "us per entry", "per entry vs 1,000");
  double perEntryAtFirst = 0;
  // 1,000 has to come first: its time per entry is the base the later sizes are divided by.
  for (unsigned entries : {1000u, 10000u, 60000u}) {
    const std::string path = dir.Path("list.pak");
    WriteFileBytes(path, ListingArchive(entries));
    const std::string archive = HostPath(path);
    // Gives 600, 60 and 10 rounds for the three sizes, 600,000 listed entries each time.
    const int rounds = 600000 / entries;  // about the same work for every size
    // Host and listing are built anew inside the timed work, so the count checked below starts
    // afresh in each round.
    const double time = Fastest(rounds, [] {}, [&] {
      QuietHost host;
      QuietListing listing;
      if (!Plugin().ListArchive(&host, archive.c_str(), &listing) || listing.count != entries)
        Fail("the listing failed");
    });
    const double perEntry = time / entries;
    // Zero means not measured yet, so only the first size sets the base and its own ratio prints
    // as 1.00.
    if (perEntryAtFirst == 0) perEntryAtFirst = perEntry;
    std::printf("  %8u %12.2f %14.3f %22.2f\n", entries, time * 1e3, perEntry * 1e6,
                perEntry / perEntryAtFirst);
  }
}

// ---- Extraction ----

struct Layout {
  const char* title;
  std::uint32_t entrySize;
  unsigned directories;  // entries are spread over this many directories
};

// Where an entry's bytes lie, counted from the start of the archive file, so PlainCopy can write
// them straight from its mapping.
struct PlacedEntry {
  std::string name;
  std::uint32_t offset, size;
};

// Writes the archive straight to disk: the header, the data, the directory.
std::vector<PlacedEntry> WriteBigArchive(const std::string& path, std::uint64_t bytes, const Layout& layout) {
  // The division rounds down: 1024 MiB gives 16 entries of 64 MiB or 16,384 of 64 KiB, while 100
  // MiB gives a single large entry and leaves the remaining 36 MiB out.
  const std::uint32_t count = static_cast<std::uint32_t>(bytes / layout.entrySize);
  std::vector<PlacedEntry> entries;
  // Incompressible bytes: each entry a run of one pseudo-random block,
  // starting at a place of its own.
  auto block = std::make_shared<std::string>(1 << 20, '\0');
  // A fixed seed makes the same bytes in every run, so runs stay comparable.
  std::uint32_t state = 12345;
  for (char& c : *block) {
    // The unsigned product wraps at 32 bits by design. The top byte is taken because the low bits
    // of such a generator repeat after a short period.
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  ArchiveBuilder builder;
  char name[64];
  for (std::uint32_t i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "d%02u/part%06u.bin", i % layout.directories, i);
    // The callback fills `n` bytes of entry `i` starting at `from`, wherever that is. It captures
    // the shared pointer and `i` by value, so it stays valid after this loop's variables are gone.
    builder.Add(name, layout.entrySize, [block, i](std::uint32_t from, char* out, std::uint32_t n) {
      const std::uint32_t period = static_cast<std::uint32_t>(block->size());
      // For example, i = 132 with from = 0 starts at 1,045,308, which leaves 3,268 bytes before
      // the end of the 1,048,576-byte block. A request for 65,536 bytes copies those 3,268 first
      // and then 62,268 from the block's beginning.
      std::uint32_t at = static_cast<std::uint32_t>((i * 7919ull + from) % period);
      while (n > 0) {
        const std::uint32_t piece = std::min(n, period - at);
        std::copy_n(block->data() + at, piece, out);
        out += piece;
        n -= piece;
        at = 0;
      }
    });
  }
  if (!builder.WriteTo(LocalPath(path).string())) Fail("cannot write " + path);
  // Repeats the name format of the loop above, so name, offset and index belong together. The
  // names keep forward slashes because PlainCopy appends them to a local path.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "d%02u/part%06u.bin", i % layout.directories, i);
    entries.push_back({name, builder.EntryOffset(i), layout.entrySize});
  }
  return entries;
}

// The plain copy: the archive mapped once, each entry's bytes written to a
// new file of its own, its directory made once.
void PlainCopy(const std::string& archive, const std::vector<PlacedEntry>& entries, const fs::path& target) {
  const int fd = open(archive.c_str(), O_RDONLY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) Fail("cannot open " + archive);
  void* view = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) Fail("cannot map " + archive);
  std::set<std::string> made;
  for (const PlacedEntry& e : entries) {
    const fs::path file = target / e.name;
    // `insert` reports true only for a directory not seen before, so 64 directories cost 64
    // creations and not one per file.
    if (made.insert(file.parent_path().string()).second) fs::create_directories(file.parent_path());
    // O_EXCL makes an existing file an error, so the target has to be emptied before each call;
    // the callers do that with `fresh`.
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    // A short write counts as a failure and is not continued. The largest entry, 64 MiB, is well
    // below what Linux accepts in a single write.
    if (out < 0 || write(out, static_cast<const char*>(view) + e.offset, e.size) != static_cast<ssize_t>(e.size))
      Fail("cannot write " + file.string());
    close(out);
  }
  munmap(view, static_cast<std::size_t>(info.st_size));
  close(fd);
}

// ---- A selection of many names ----

// Yields its names in order, each with the same directory flag.
struct NamedSelection {
  std::vector<std::string> names;
  bool directory = false;
  std::size_t next = 0;
  // The plug-in calls this as a plain function, so the object travels in `context`. The returned
  // pointer refers to a string in `names`, which must not change while the call runs. At the end
  // `next` stays put, so a further call yields null again. The size is always 16, the size of
  // every entry in this benchmark's archive.
  static const char* WINAPI Next(int, int* directoryFlag, double* size, EnumeratorContext context) {
    NamedSelection* self = reinterpret_cast<NamedSelection*>(context);
    if (self->next == self->names.size()) return nullptr;
    *directoryFlag = self->directory ? 1 : 0;
    *size = 16;
    return self->names[self->next++].c_str();
  }
};

// Extracts the same 20,000 files in two ways, once as the folder s selected from the root and once
// by name with s as the current path. The folders o and p hold equally many files that must stay
// out of the result.
void BenchNamedSelection(const TempDir& dir) {
  const unsigned perFolder = 20000;
  const char* const folders[] = {"o", "s", "p"};
  std::vector<BenchEntry> entries;
  char name[64];
  for (const char* folder : folders)
    for (unsigned i = 0; i < perFolder; ++i) {
      std::snprintf(name, sizeof name, "%s/file%05u.dat", folder, i);
      entries.push_back(BenchEntry{name, 16});
    }
  const std::string archive = dir.Path("named.pak");
  WriteBenchArchive(archive, entries);
  NamedSelection files;
  for (unsigned i = 0; i < perFolder; ++i) {
    std::snprintf(name, sizeof name, "file%05u.dat", i);
    files.names.push_back(name);
  }
  NamedSelection folder;
  folder.names.push_back("s");
  folder.directory = true;

  const fs::path target = dir.path() / "out";
  const std::string hostArchive = HostPath(archive);
  const std::string hostTarget = HostPath(target.string());
  auto fresh = [&] {
    fs::remove_all(target);
    fs::create_directories(target);
  };
  double moveSeconds = 0;
  // Rewinds the selection first: the same object serves every round, and without this the second
  // round would yield no names. `moveSeconds` is overwritten on each call, so it must be read
  // before the next extraction.
  auto extract = [&](NamedSelection* selection, const char* currentPath) {
    selection->next = 0;
    ExtractingHost host;
    if (!Plugin().UnpackArchive(&host, hostArchive.c_str(), hostTarget.c_str(), currentPath,
                                &NamedSelection::Next,
                                reinterpret_cast<EnumeratorContext>(selection)) ||
        host.messages != 0)
      Fail("the extraction of a selection failed");
    moveSeconds = host.moveSeconds;
  };
  // The whole call, and the call without the host's move: the folder is
  // moved as one directory, the named files one by one.
  double named = 1e300, asFolder = 1e300, namedOwn = 1e300, asFolderOwn = 1e300;
  for (int round = 0; round < 3; ++round) {
    // A single round is asked for, so that `fresh` stays off the clock and `moveSeconds` belongs
    // to exactly the run measured in `f`. A run of 0.9 s with 0.2 s in the move gives 0.7 s for
    // the plug-in's own part. The two minima are kept apart and may come from different rounds.
    const double f = Fastest(1, fresh, [&] { extract(&folder, ""); });
    asFolder = std::min(asFolder, f);
    asFolderOwn = std::min(asFolderOwn, f - moveSeconds);
    const double n = Fastest(1, fresh, [&] { extract(&files, "s"); });
    named = std::min(named, n);
    namedOwn = std::min(namedOwn, n - moveSeconds);
  }
  // The target was emptied before the last run, which was the named one, so what lies there now is
  // that run's output alone. A file from o or p, or a missing one, would change the count.
  std::size_t written = 0;
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(target))
    written += item.is_regular_file() ? 1 : 0;
  if (written != perFolder) Fail("the named extraction left " + std::to_string(written) + " files");
  std::printf("\nExtraction of a selection (PAKUnpackArchive) from %zu entries of 16 bytes\n"
              "in three folders; fastest of 3 runs each, alternating\n",
              entries.size());
  std::printf("  %-30s %11s %22s\n", "selection", "seconds", "without the host's move");
  std::printf("  %-30s %11.3f %22.3f\n", "the folder s", asFolder, asFolderOwn);
  std::printf("  %-30s %11.3f %22.3f\n", "its 20,000 files named in s", named, namedOwn);
  std::printf("  %-30s %11.2f %22.2f\n", "ratio named / folder", named / asFolder,
              namedOwn / asFolderOwn);
  fs::remove_all(target);
  fs::remove(archive);
}

void BenchExtraction(const TempDir& dir, std::uint64_t bytes) {
  std::printf("\nExtraction of %.0f MiB (PAKUnpackWholeArchive with the mask *, through the\n"
              "temporary directory and the host's move) against a plain copy of the same\n"
              "bytes into the same number of files; fastest of 3 runs each, alternating\n",
              static_cast<double>(bytes) / (1 << 20));
  std::printf("  %-22s %8s %11s %11s %8s\n", "entries", "count", "extract s", "copy s", "ratio");
  const Layout layouts[] = {{"large (64 MiB)", 64u << 20, 4}, {"small (64 KiB)", 64u << 10, 64}};
  for (const Layout& layout : layouts) {
    // A size below one entry would give an empty archive: with --mib 10 the large layout is
    // skipped and only the small one runs.
    if (bytes < layout.entrySize) continue;
    const std::string archive = dir.Path("big.pak");
    const std::vector<PlacedEntry> entries = WriteBigArchive(archive, bytes, layout);
    const fs::path target = dir.path() / "out";
    auto fresh = [&] {
      fs::remove_all(target);
      fs::create_directories(target);
    };
    const std::string hostArchive = HostPath(archive);
    const std::string hostTarget = HostPath(target.string());
    double extract = 1e300, copy = 1e300;
    // This copy is not timed. Without it the first timed copy could pay for reading the archive
    // from disk, which the extraction after it would not.
    fresh();
    PlainCopy(archive, entries, target);  // brings the archive into the cache
    for (int round = 0; round < 3; ++round) {
      // Both sides start from an empty target, and emptying it is not timed. The extraction comes
      // second in each round, so its files are the ones left for the count below.
      fresh();
      copy = std::min(copy, Timed([&] { PlainCopy(archive, entries, target); }));
      fresh();
      extract = std::min(extract, Timed([&] {
        ExtractingHost host;
        if (!Plugin().UnpackWholeArchive(&host, hostArchive.c_str(), "*", hostTarget.c_str()) ||
            host.messages != 0)
          Fail("the extraction failed");
      }));
    }
    std::size_t files = 0;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(target))
      files += item.is_regular_file() ? 1 : 0;
    if (files != entries.size()) Fail("the extraction left " + std::to_string(files) + " files");
    std::printf("  %-22s %8zu %11.3f %11.3f %8.2f\n", layout.title, entries.size(), extract, copy,
                extract / copy);
    // The next layout uses the same archive and folder names, and this also frees the disk space
    // before it writes.
    fs::remove_all(target);
    fs::remove(archive);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ProgramArguments arguments("bench_read", "listing growth per entry; extraction / a plain copy");
  arguments.Option("--mib", "N", "the size of the extracted archive in MiB (default 1024)");
  arguments.Parse(argc, argv);
  char* end = nullptr;
  const std::string text = arguments.Value("--mib", "1024");
  const std::uint64_t mib = std::strtoull(text.c_str(), &end, 10);
  // An empty text parses as 0 and is refused, trailing characters leave `end` short of the
  // terminator, and "-1" wraps to a huge value above the limit. 4000 MiB is 4,194,304,000 bytes,
  // which still fits the 32-bit offsets of PlacedEntry.
  if (*end != '\0' || mib == 0 || mib > 4000) arguments.Refuse("--mib takes a number from 1 to 4000: " + text);
  TempDir dir;
  BenchListing(dir);
  BenchNamedSelection(dir);
  BenchExtraction(dir, mib << 20);
  std::printf("\nGoals: the time per listed entry stays flat (linear growth); named files\n"
              "cost less than 1.5 times the same folder; extraction costs at most 1.3 times\n"
              "the plain copy.\n");
  return 0;
}
