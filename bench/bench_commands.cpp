// Benchmark of whole commands of the console host, each pak command run as a
// process of its own: `pak delete` of k entries spread over the 100 folders
// of a 20,000-file archive against a rewrite of the archive without them;
// `pak list` against a minimal reader of the directory; and, on a 1 GiB
// archive, `pak delete --safe` of the first entry against the same delete in
// place and against `cp` of the file. Prints ratios measured side by side in
// one run; the goals are delete / rewrite below 0.5 at every k and list /
// minimal reader below 1.2; and the bash completion of an entry name in an
// archive of 100,000 entries against `pak list` of it, which it runs once
// (the goal: below 0.2 s). Native only.
//
// Usage: bench_commands [--work DIR] [--skip-large]; built and run with
//   cmake --preset bench && cmake --build build/bench --target bench_commands &&
//   build/bench/bench/bench_commands
// It needs about 3.5 GiB in the work directory (default: the system's
// temporary directory), 200 MiB with --skip-large.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/program_arguments.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t Folders = 100;
constexpr std::uint32_t FilesPerFolder = 200;

// 20,000 files of 512 bytes to 4.5 KiB (2.5 KiB on average, 50 MB in all),
// named dNNN/fNNN.bin, folder by folder.
std::vector<BenchEntry> SpreadArchive() {
  std::vector<BenchEntry> entries;
  for (std::uint32_t d = 0; d < Folders; ++d) {
    for (std::uint32_t f = 0; f < FilesPerFolder; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "d%03u/f%03u.bin", d, f);
      const std::uint32_t i = d * FilesPerFolder + f;
      entries.push_back(BenchEntry{name, 512 + (i * 7919u) % 4096});
    }
  }
  return entries;
}

// The wall time of a command, and in *cpu the processor time it used (user
// and system), which other work on the machine disturbs less.
double TimeCommand(const std::vector<std::string>& command, double* cpu = nullptr) {
  const ProcessTimes times = RunProcess(command);
  if (cpu != nullptr) *cpu = times.user + times.system;
  return times.wall;
}

std::uint32_t Load32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void Store32(unsigned char* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The header and directory of an archive, checked against the file's size.
bool ReadDirectory(std::FILE* in, std::uint32_t* dirOffset, std::vector<unsigned char>* directory) {
  unsigned char header[12];
  if (std::fread(header, 1, sizeof header, in) != sizeof header || std::memcmp(header, "PACK", 4))
    return false;
  std::fseek(in, 0, SEEK_END);
  const long size = std::ftell(in);
  *dirOffset = Load32(header + 4);
  const std::uint32_t dirLength = Load32(header + 8);
  if (size < 0 || *dirOffset > static_cast<unsigned long>(size) ||
      dirLength > static_cast<unsigned long>(size) - *dirOffset)
    return false;
  directory->resize(dirLength);
  std::fseek(in, static_cast<long>(*dirOffset), SEEK_SET);
  return std::fread(directory->data(), 1, dirLength, in) == dirLength;
}

std::string RecordName(const unsigned char* record) {
  const char* name = reinterpret_cast<const char*>(record);
  return std::string(name, strnlen(name, 56));
}

// The minimal reader: walks the directory and prints each name.
int MinimalReader(const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  std::uint32_t dirOffset = 0;
  std::vector<unsigned char> directory;
  const bool read = in != nullptr && ReadDirectory(in, &dirOffset, &directory);
  if (in != nullptr) std::fclose(in);
  if (!read) return 1;
  for (std::size_t at = 0; at + 64 <= directory.size(); at += 64) {
    const char* name = reinterpret_cast<const char*>(&directory[at]);
    std::fwrite(name, 1, strnlen(name, 56), stdout);
    std::putc('\n', stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// What a tool that rewrites the archive does: reads each kept entry and
// writes it to a new file behind the ones before, then the directory and the
// header, and renames the new file over the old one.
void Rewrite(const std::string& path, const std::unordered_set<std::string>& removed) {
  const std::string newPath = path + ".new";
  std::FILE* in = std::fopen(path.c_str(), "rb");
  std::FILE* out = std::fopen(newPath.c_str(), "wb");
  std::uint32_t dirOffset = 0;
  std::vector<unsigned char> directory;
  if (in == nullptr || out == nullptr || !ReadDirectory(in, &dirOffset, &directory)) {
    std::fprintf(stderr, "cannot rewrite %s\n", path.c_str());
    std::exit(1);
  }
  unsigned char header[12] = {'P', 'A', 'C', 'K'};
  bool ok = std::fwrite(header, 1, sizeof header, out) == sizeof header;
  std::vector<unsigned char> kept;
  std::vector<char> data;
  std::uint32_t position = sizeof header;
  for (std::size_t at = 0; at + 64 <= directory.size() && ok; at += 64) {
    unsigned char* record = &directory[at];
    if (removed.count(RecordName(record)) != 0) continue;
    const std::uint32_t offset = Load32(record + 56), size = Load32(record + 60);
    data.resize(size);
    ok = std::fseek(in, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fread(data.data(), 1, size, in) == size &&
         std::fwrite(data.data(), 1, size, out) == size;
    Store32(record + 56, position);
    position += size;
    kept.insert(kept.end(), record, record + 64);
  }
  Store32(header + 4, position);
  Store32(header + 8, static_cast<std::uint32_t>(kept.size()));
  ok = ok && std::fwrite(kept.data(), 1, kept.size(), out) == kept.size() &&
       std::fseek(out, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, out) == sizeof header;
  std::fclose(in);
  if (std::fclose(out) != 0 || !ok || std::rename(newPath.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "cannot rewrite %s\n", path.c_str());
    std::exit(1);
  }
}

void Restore(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  Settle();
}

void BenchDelete(const fs::path& work, const std::string& pristine) {
  const std::string archive = (work / "archive.pak").string();
  const std::string deleted = (work / "deleted.pak").string();
  const std::vector<BenchEntry> entries = SpreadArchive();
  const int rounds = 5;
  std::printf("pak delete of k entries spread over %u folders of a %zu-file archive (%.0f MB) /\n"
              "a rewrite without them, median of %d\n",
              Folders, entries.size(), fs::file_size(pristine) / 1e6, rounds);
  for (std::uint32_t k : {1u, 100u, 1000u}) {
    // Every (20,000 / k)-th entry from the first on: the whole archive behind
    // the first entry moves.
    std::vector<std::string> command = {PAK_CONSOLE, "delete", archive, "--quiet"};
    std::unordered_set<std::string> removed;
    for (std::uint32_t j = 0; j < k; ++j) {
      const std::string& name = entries[j * (entries.size() / k)].name;
      command.push_back(name);
      removed.insert(name);
    }
    std::vector<double> deletes, rewrites;
    for (int r = 0; r < rounds; ++r) {
      Restore(pristine, archive);
      deletes.push_back(TimeCommand(command));
      if (r == 0) fs::copy_file(archive, deleted, fs::copy_options::overwrite_existing);
      Restore(pristine, archive);
      const Clock::time_point start = Clock::now();
      Rewrite(archive, removed);
      rewrites.push_back(Seconds(start));
    }
    // Both keep the entries in their order: the results are the same bytes.
    if (ReadFileBytes(archive) != ReadFileBytes(deleted)) {
      std::fprintf(stderr, "pak delete and the rewrite differ for k = %u\n", k);
      std::exit(1);
    }
    const double del = Median(deletes), rewrite = Median(rewrites);
    std::printf("  k = %4u: pak delete %8.1f ms  rewrite %8.1f ms  ratio %6.2f\n", k, del * 1e3,
                rewrite * 1e3, del / rewrite);
    std::fflush(stdout);
  }
}

void BenchList(const std::string& pristine) {
  const std::string self = SelfPath();
  const int rounds = 31;
  std::vector<double> lists, jsons, readers, listCpus, jsonCpus, readerCpus;
  for (int r = 0; r < rounds; ++r) {
    double cpu = 0;
    lists.push_back(TimeCommand({PAK_CONSOLE, "list", pristine}, &cpu));
    listCpus.push_back(cpu);
    readers.push_back(TimeCommand({self, "--minimal-reader", pristine}, &cpu));
    readerCpus.push_back(cpu);
    jsons.push_back(TimeCommand({PAK_CONSOLE, "list", pristine, "--json"}, &cpu));
    jsonCpus.push_back(cpu);
  }
  const double list = Median(lists), json = Median(jsons), reader = Median(readers);
  const double listCpu = Median(listCpus), jsonCpu = Median(jsonCpus),
               readerCpu = Median(readerCpus);
  std::printf("pak list of the same archive / a minimal reader that prints each name, median of %d\n",
              rounds);
  std::printf("  time: pak list %6.2f ms  minimal reader %6.2f ms  ratio %5.2f\n", list * 1e3,
              reader * 1e3, list / reader);
  std::printf("  processor time: pak list %6.2f ms  minimal reader %6.2f ms  ratio %5.2f\n",
              listCpu * 1e3, readerCpu * 1e3, listCpu / readerCpu);
  std::printf("  pak list --json %6.2f ms  ratio to pak list %5.2f (processor time %5.2f)\n",
              json * 1e3, json / list, jsonCpu / listCpu);
  std::fflush(stdout);
}

// The bash completion of an entry name, one component at a time, in an
// archive of 100,000 entries in 80 folders, as a shell that has the
// completion loaded runs it, against `pak list` of the archive alone.
void BenchCompletion(const fs::path& work) {
  const std::string archive = (work / "names.pak").string();
  std::vector<BenchEntry> entries;
  for (std::uint32_t d = 0; d < 80; ++d)
    for (std::uint32_t f = 0; f < 1250; ++f)
      entries.push_back(BenchEntry{"maps/d" + std::to_string(100 + d) + "/f" + std::to_string(1000 + f) + ".bsp", 0});
  WriteBenchArchive(archive, entries);
  const auto complete = [&](const std::string& word) -> std::vector<std::string> {
    return {"/bin/bash", "-c",
            "complete() { :; }; compopt() { :; }; pak() { '" PAK_CONSOLE "' \"$@\"; }; . '" PAK_COMPLETION
            "'; COMP_WORDS=(pak cat '" + archive + "' '" + word + "'); COMP_CWORD=3; _pak"};
  };
  const int rounds = 11;
  std::vector<double> lists, folders, files, shells;
  for (int r = 0; r < rounds; ++r) {
    lists.push_back(TimeCommand({PAK_CONSOLE, "list", archive}));
    shells.push_back(TimeCommand({"/bin/bash", "-c", "complete() { :; }; . '" PAK_COMPLETION "'"}));
    folders.push_back(TimeCommand(complete("maps/")));
    files.push_back(TimeCommand(complete("maps/d150/f12")));
  }
  const double list = Median(lists), shell = Median(shells), folder = Median(folders), file = Median(files);
  std::printf("bash completion in an archive of 100,000 entries / pak list of it, median of %d\n", rounds);
  std::printf("  pak list %6.1f ms  a shell that loads the completion %6.1f ms\n", list * 1e3, shell * 1e3);
  std::printf("  maps/ (80 folders) %6.1f ms  ratio %5.2f\n", folder * 1e3, folder / list);
  std::printf("  maps/d150/f12 (50 files) %6.1f ms  ratio %5.2f\n", file * 1e3, file / list);
  std::fflush(stdout);
  fs::remove(archive);
}

// What --safe costs: the time of a whole command with --safe against the
// same command in place, on a 1 GiB archive whose first entry is deleted, so
// that everything behind it moves.
void BenchSafe(const fs::path& work) {
  const std::string pristine = (work / "large.pak").string();
  const std::string archive = (work / "large-work.pak").string();
  const std::string copy = (work / "large-copy.pak").string();
  std::vector<BenchEntry> entries;
  for (std::uint32_t i = 0; i < 256; ++i)
    entries.push_back(BenchEntry{"data/e" + std::to_string(1000 + i) + ".bin", 4u << 20});
  WriteBenchArchive(pristine, entries);
  const std::vector<std::string> inPlace = {PAK_CONSOLE, "delete", archive, "--quiet",
                                            entries.front().name};
  std::vector<std::string> safe = inPlace;
  safe.push_back("--safe");
  const int rounds = 3;
  std::vector<double> copies, inPlaces, safes;
  for (int r = 0; r < rounds; ++r) {
    Settle();
    copies.push_back(TimeCommand({"/bin/cp", pristine, copy}));
    fs::remove(copy);
    Restore(pristine, archive);
    inPlaces.push_back(TimeCommand(inPlace));
    Restore(pristine, archive);
    safes.push_back(TimeCommand(safe));
  }
  const double cp = Median(copies), place = Median(inPlaces), safeTime = Median(safes);
  std::printf("1 GiB archive, 256 entries of 4 MiB: delete the first entry, median of %d\n", rounds);
  std::printf("  cp of the file %.3f s  in place %.3f s (ratio to cp %.2f)  --safe %.3f s\n", cp,
              place, place / cp, safeTime);
  std::printf("  --safe / in place: ratio %.2f\n", safeTime / place);
  fs::remove(pristine);
  fs::remove(archive);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--minimal-reader") == 0) return MinimalReader(argv[2]);
  ProgramArguments arguments("bench_commands",
                             "pak delete / a rewrite, pak list / a minimal reader, the completion / pak list; "
                             "1 GiB: --safe / in place");
  arguments.Flag("--skip-large", "leave out the 1 GiB archive")
      .Option("--work", "DIR", "make the work folder in DIR (default: the temporary folder)");
  arguments.Parse(argc, argv);
  const bool large = !arguments.Given("--skip-large");
  const fs::path work = MakeWorkFolder(arguments.Value("--work"), "bench_commands");
  const std::string pristine = (work / "pristine.pak").string();
  WriteBenchArchive(pristine, SpreadArchive());
  Settle();
  BenchList(pristine);
  BenchCompletion(work);
  BenchDelete(work, pristine);
  if (large) BenchSafe(work);
  fs::remove_all(work);
  return 0;
}
