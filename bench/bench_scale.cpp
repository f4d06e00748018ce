// Benchmark of how every command of the console host grows with the archive:
// list, list --json, check, extract all, extract a folder, extract k named,
// delete k named, add k new and replace k, on archives of 1,000, 10,000 and
// 100,000 entries with k = 1, 1 % and all, each pak command run as a process
// of its own. Prints the cost per entry of the archive, its growth from
// 10,000 to 100,000 entries (goal: below 2 for every command) and the ratio
// of k named to the same k as one folder (goal: below 1.5). Then, on 20,000
// small entries, extraction against a plain reference that writes each
// entry's bytes to its own file, and creation against one that concatenates
// the same files into one file (goal: within 1.1 in wall time; user time of
// the extraction at most 2.5 us per entry); and 20,000 entries of one folder
// among 60,000 named as PATHs against that folder, into a new and into an
// existing target folder. Native only.
//
// Usage: bench_scale [--work DIR] [--sizes 1000,10000,100000] [--rounds N]
//   built and run with
//   cmake --preset bench && cmake --build build/bench --target bench_scale &&
//   build/bench/bench/bench_scale
// It needs about 1 GB in the work directory (default: the system's temporary
// directory) for the 100,000-entry archives and their trees.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/program_arguments.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

// Every entry holds this many bytes: the cost is the per-entry work.
constexpr std::uint32_t EntryBytes = 16;

// The three selections of an archive of n entries, each a folder of its own
// below t/: t/o holds 1 entry, t/p 1 % of them, t/r the rest; the selection
// "all" is the folder t.
struct Selection {
  const char* label;
  std::string folder;              // the selection as one folder
  std::vector<std::string> names;  // the same entries named one by one
  std::string newFolder;           // as many new files, in this folder on disk
};

std::string EntryName(const char* folder, std::size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "t/%s/f%06zu", folder, i);
  return name;
}

// The bytes of entry i, as the benchmarks' archive writer fills them.
std::string EntryData(std::size_t i) { return std::string(EntryBytes, static_cast<char>('a' + i % 26)); }

struct ScaleArchive {
  std::vector<std::string> names;  // in directory order
  std::vector<Selection> selections;
};

ScaleArchive LayOut(std::size_t n) {
  ScaleArchive archive;
  const std::size_t percent = n / 100;
  for (std::size_t i = 0; i < n; ++i)
    archive.names.push_back(i == 0 ? EntryName("o", i) : i <= percent ? EntryName("p", i) : EntryName("r", i));
  archive.selections.push_back(Selection{"k = 1", "t/o", {archive.names[0]}, "n/o"});
  archive.selections.push_back(Selection{
      "k = 1 %", "t/p", std::vector<std::string>(archive.names.begin() + 1, archive.names.begin() + 1 + percent),
      "n/p"});
  archive.selections.push_back(Selection{"k = all", "t", archive.names, "n/a"});
  return archive;
}

// The archive, made by the benchmarks' writer on the one archive builder:
// entry i is filled with the byte of EntryData(i).
void WriteArchive(const std::string& path, const std::vector<std::string>& names) {
  std::vector<BenchEntry> entries;
  for (const std::string& name : names) entries.push_back(BenchEntry{name, EntryBytes});
  WriteBenchArchive(path, entries);
}

// Writes `names` as files below `root`, `EntryBytes` each.
void WriteTree(const fs::path& root, const std::vector<std::string>& names) {
  std::string lastFolder;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const fs::path path = root / names[i];
    const std::string folder = path.parent_path().string();
    if (folder != lastFolder) fs::create_directories(folder);
    lastFolder = folder;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string data = EntryData(i);
    if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) || ::close(fd) != 0) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }
}

std::vector<std::string> Command(std::initializer_list<std::string> head,
                                 const std::vector<std::string>& tail = {}) {
  std::vector<std::string> command(head);
  command.insert(command.end(), tail.begin(), tail.end());
  return command;
}

// One measured command: the median of its wall and processor times.
struct Figure {
  double wall = 0;
  double cpu = 0;
};

// Runs `prepare` (untimed), then the command, `rounds` times; `clean` runs
// untimed after each.
template <typename Prepare, typename Clean>
Figure Measure(int rounds, const std::vector<std::string>& command, Prepare prepare, Clean clean) {
  std::vector<double> walls, cpus;
  for (int r = 0; r < rounds; ++r) {
    prepare();
    Settle();
    const ProcessTimes times = RunProcess(command);
    walls.push_back(times.wall);
    cpus.push_back(times.user + times.system);
    clean();
  }
  return Figure{Median(walls), Median(cpus)};
}

// The figures of one archive size, by the command's label.
using Figures = std::map<std::string, Figure>;

Figures BenchSize(const fs::path& work, std::size_t n, int rounds) {
  const ScaleArchive layout = LayOut(n);
  const std::string pristine = (work / "pristine.pak").string();
  const std::string archive = (work / "archive.pak").string();
  const std::string out = (work / "out").string();
  WriteArchive(pristine, layout.names);
  // The files that replace each selection, and new files of the same count.
  const fs::path replacing = work / "replacing";
  WriteTree(replacing, layout.names);
  const fs::path adding = work / "adding";
  std::vector<std::string> newNames;
  for (const Selection& selection : layout.selections)
    for (std::size_t i = 0; i < selection.names.size(); ++i)
      newNames.push_back(selection.newFolder + "/f" + std::to_string(i));
  WriteTree(adding, newNames);

  const std::string pak = PAK_CONSOLE;
  const auto nothing = [] {};
  const auto restore = [&] { fs::copy_file(pristine, archive, fs::copy_options::overwrite_existing); };
  const auto removeOut = [&] { fs::remove_all(out); };
  Figures figures;
  std::printf("%zu entries of %u bytes, median of %d: time per entry of the archive (processor time)\n",
              n, EntryBytes, rounds);
  const auto report = [&](const std::string& label, const Figure& figure) {
    figures[label] = figure;
    std::printf("  %-28s %9.3f us  (%9.3f us)  %9.1f ms\n", label.c_str(), figure.wall / n * 1e6,
                figure.cpu / n * 1e6, figure.wall * 1e3);
    std::fflush(stdout);
  };
  report("list", Measure(rounds, {pak, "list", pristine}, nothing, nothing));
  report("list --json", Measure(rounds, {pak, "list", pristine, "--json"}, nothing, nothing));
  report("check", Measure(rounds, {pak, "check", pristine}, nothing, nothing));
  report("extract all", Measure(rounds, {pak, "extract", "-q", pristine, "-C", out}, nothing, removeOut));
  for (const Selection& selection : layout.selections) {
    const std::string k = std::string(" ") + selection.label;
    report("extract folder" + k,
           Measure(rounds, {pak, "extract", "-q", pristine, "-C", out, selection.folder}, nothing, removeOut));
    report("extract named" + k,
           Measure(rounds, Command({pak, "extract", "-q", pristine, "-C", out}, selection.names), nothing,
                   removeOut));
    report("delete folder" + k, Measure(rounds, {pak, "delete", "-q", archive, selection.folder}, restore, nothing));
    report("delete named" + k,
           Measure(rounds, Command({pak, "delete", "-q", archive}, selection.names), restore, nothing));
    report("add new" + k, Measure(rounds, {pak, "add", "-q", archive, "-C", adding.string(), selection.newFolder},
                                  restore, nothing));
    report("replace" + k,
           Measure(rounds, {pak, "add", "-q", archive, "-C", replacing.string(), selection.folder}, restore, nothing));
  }
  fs::remove_all(replacing);
  fs::remove_all(adding);
  fs::remove(pristine);
  fs::remove(archive);
  return figures;
}

// 20,000 entries of one folder among 60,000, named as PATHs against the
// folder: into a target folder that the command makes, and into one that
// exists (where every named file is one more rename out of the temporary
// folder, while the folder is renamed once).
void BenchNamedAgainstFolder(const fs::path& work, int rounds) {
  constexpr std::size_t PerFolder = 20000;
  std::vector<std::string> names, named;
  for (const char* folder : {"o", "s", "p"})
    for (std::size_t i = 0; i < PerFolder; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%s/file%05zu.dat", folder, i);
      names.push_back(name);
      if (folder[0] == 's') named.push_back(name);
    }
  const std::string archive = (work / "named.pak").string();
  const std::string out = (work / "out").string();
  WriteArchive(archive, names);
  const std::string pak = PAK_CONSOLE;
  const auto removeOut = [&] { fs::remove_all(out); };
  const auto makeOut = [&] { fs::create_directories(out); };
  const auto nothing = [] {};
  const Figure freshFolder = Measure(rounds, {pak, "extract", "-q", archive, "-C", out, "s"}, nothing, removeOut);
  const Figure freshNamed = Measure(rounds, Command({pak, "extract", "-q", archive, "-C", out}, named), nothing, removeOut);
  const Figure existingFolder = Measure(rounds, {pak, "extract", "-q", archive, "-C", out, "s"}, makeOut, removeOut);
  const Figure existingNamed =
      Measure(rounds, Command({pak, "extract", "-q", archive, "-C", out}, named), makeOut, removeOut);
  std::printf("20,000 entries of one folder among 60,000 of %u bytes, median of %d (goal: below 1.5)\n",
              EntryBytes, rounds);
  std::printf("  into a new folder:      folder %7.1f ms  named %7.1f ms  ratio %5.2f\n", freshFolder.wall * 1e3,
              freshNamed.wall * 1e3, freshNamed.wall / freshFolder.wall);
  std::printf("  into an existing folder: folder %7.1f ms  named %7.1f ms  ratio %5.2f\n",
              existingFolder.wall * 1e3, existingNamed.wall * 1e3, existingNamed.wall / existingFolder.wall);
  std::fflush(stdout);
  fs::remove(archive);
}

// The reference extraction: reads the archive, makes each folder once and
// writes each entry's bytes to its own new file.
int ReferenceExtract(const char* archivePath, const char* target) {
  const std::string bytes = ReadFileBytes(archivePath);
  const ParsedArchive archive = ParseArchive(bytes);
  if (!archive.valid) return 1;
  std::string lastFolder;
  for (const ParsedEntry& entry : archive.entries) {
    const std::string path = std::string(target) + "/" + entry.name;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (folder != lastFolder) {
      std::error_code ec;
      fs::create_directories(folder, ec);
      lastFolder = folder;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return 1;
    const bool wrote = ::write(fd, entry.data.data(), entry.data.size()) == static_cast<ssize_t>(entry.data.size());
    if (::close(fd) != 0 || !wrote) return 1;
  }
  return 0;
}

// The reference creation: walks the tree in name order and appends each
// file's bytes to one new file.
int ReferenceConcatenate(const char* root, const char* outPath) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  const int out = ::open(outPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return 1;
  std::vector<char> buffer(1 << 16);
  for (const fs::path& file : files) {
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return 1;
    for (;;) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n < 0) return 1;
      if (n == 0) break;
      if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) return 1;
    }
    ::close(in);
  }
  return ::close(out) == 0 ? 0 : 1;
}

// Extraction and creation of 20,000 small entries against the references,
// alternating, in one run.
void BenchSmallEntries(const fs::path& work, int rounds) {
  constexpr std::size_t Folders = 100, PerFolder = 200, n = Folders * PerFolder;
  std::vector<std::string> names;
  for (std::size_t d = 0; d < Folders; ++d)
    for (std::size_t f = 0; f < PerFolder; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "d%03zu/f%03zu.bin", d, f);
      names.push_back(name);
    }
  const std::string pristine = (work / "small.pak").string();
  const std::string created = (work / "created.pak").string();
  const std::string out = (work / "out").string();
  const fs::path tree = work / "tree";
  WriteArchive(pristine, names);
  WriteTree(tree, names);
  const std::string self = SelfPath();
  std::vector<double> extracts, extractUsers, extractSystems, references, referenceUsers, referenceSystems;
  std::vector<double> creates, createSystems, concatenations, concatenationSystems;
  for (int r = 0; r < rounds; ++r) {
    Settle();
    ProcessTimes t = RunProcess({PAK_CONSOLE, "extract", "-q", pristine, "-C", out});
    extracts.push_back(t.wall);
    extractUsers.push_back(t.user);
    extractSystems.push_back(t.system);
    fs::remove_all(out);
    Settle();
    t = RunProcess({self, "--reference-extract", pristine, out});
    references.push_back(t.wall);
    referenceUsers.push_back(t.user);
    referenceSystems.push_back(t.system);
    fs::remove_all(out);
    Settle();
    t = RunProcess({PAK_CONSOLE, "add", "-q", created, "-C", tree.string(), "."});
    creates.push_back(t.wall);
    createSystems.push_back(t.system);
    fs::remove(created);
    Settle();
    t = RunProcess({self, "--reference-concatenate", tree.string(), created});
    concatenations.push_back(t.wall);
    concatenationSystems.push_back(t.system);
    fs::remove(created);
  }
  std::printf("%zu entries of %u bytes in %zu folders, median of %d\n", n, EntryBytes, Folders, rounds);
  std::printf("  extract all: pak %7.1f ms (user %5.3f us/entry, system %6.1f ms)\n"
              "               reference %7.1f ms (user %5.3f us/entry, system %6.1f ms)  ratio %5.2f\n",
              Median(extracts) * 1e3, Median(extractUsers) / n * 1e6, Median(extractSystems) * 1e3,
              Median(references) * 1e3, Median(referenceUsers) / n * 1e6, Median(referenceSystems) * 1e3,
              Median(extracts) / Median(references));
  std::printf("  create from the tree: pak add %7.1f ms (system %6.1f ms)\n"
              "               concatenation %7.1f ms (system %6.1f ms)  ratio %5.2f\n",
              Median(creates) * 1e3, Median(createSystems) * 1e3, Median(concatenations) * 1e3,
              Median(concatenationSystems) * 1e3, Median(creates) / Median(concatenations));
  std::fflush(stdout);
  fs::remove_all(tree);
  fs::remove(pristine);
}

// Entry counts separated by commas; empty when the text is not such a list.
std::vector<std::size_t> ParseSizes(const std::string& text) {
  std::vector<std::size_t> sizes;
  for (const char* at = text.c_str();;) {
    char* end = nullptr;
    const unsigned long size = std::strtoul(at, &end, 10);
    if (end == at || size == 0 || (*end != ',' && *end != '\0')) return {};
    sizes.push_back(size);
    if (*end == '\0') return sizes;
    at = end + 1;
  }
}

// A command line of 100,000 names is longer than the usual limit of the
// arguments of a process, which is a quarter of the stack's limit.
void AllowLongCommandLines() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_STACK, &limit) != 0) return;
  const rlim_t wanted = 256u << 20;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted &&
      (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted)) {
    limit.rlim_cur = wanted;
    setrlimit(RLIMIT_STACK, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--reference-extract") == 0) return ReferenceExtract(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--reference-concatenate") == 0)
    return ReferenceConcatenate(argv[2], argv[3]);
  ProgramArguments arguments("bench_scale", "every command at 1,000 to 100,000 entries");
  arguments.Option("--sizes", "N,N,...", "the entry counts (default 1000,10000,100000)")
      .Option("--rounds", "N", "rounds per figure (default 3)")
      .Option("--work", "DIR", "make the work folder in DIR (default: the temporary folder)");
  arguments.Parse(argc, argv);
  const std::vector<std::size_t> sizes = ParseSizes(arguments.Value("--sizes", "1000,10000,100000"));
  const int rounds = std::atoi(arguments.Value("--rounds", "3").c_str());
  if (sizes.empty()) arguments.Refuse("--sizes takes entry counts separated by commas");
  if (rounds < 1) arguments.Refuse("--rounds takes a number of at least 1");
  AllowLongCommandLines();
  const fs::path work = MakeWorkFolder(arguments.Value("--work"), "bench_scale");
  BenchSmallEntries(work, 5);
  BenchNamedAgainstFolder(work, rounds);
  std::map<std::size_t, Figures> bySize;
  for (std::size_t n : sizes) bySize[n] = BenchSize(work, n, rounds);
  if (bySize.count(10000) != 0 && bySize.count(100000) != 0) {
    std::printf("growth of the time per entry from 10,000 to 100,000 entries (goal: below 2)\n");
    for (const auto& command : bySize[10000]) {
      const Figure& large = bySize[100000][command.first];
      std::printf("  %-28s %6.2f  (processor time %6.2f)\n", command.first.c_str(),
                  (large.wall / 100000) / (command.second.wall / 10000),
                  (large.cpu / 100000) / (command.second.cpu / 10000));
    }
  }
  std::printf("k named / the same k as one folder (goal: below 1.5)\n");
  for (const auto& size : bySize) {
    for (const char* k : {"k = 1", "k = 1 %", "k = all"}) {
      const Figures& f = size.second;
      const std::string suffix = std::string(" ") + k;
      std::printf("  %7zu entries, %-8s extract %6.2f  delete %6.2f\n", size.first, k,
                  f.at("extract named" + suffix).wall / f.at("extract folder" + suffix).wall,
                  f.at("delete named" + suffix).wall / f.at("delete folder" + suffix).wall);
    }
  }
  fs::remove_all(work);
  return 0;
}
