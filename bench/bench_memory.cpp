// A host that loads the plug-in once and calls it for days: one process calls
// every entry point round after round (list, extract one entry, a selection and
// by masks, add a file, delete it again) and prints its memory after the first
// 100 rounds and after the last, which should be the same.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "hostlib/directory_work.h"
#include "hostlib/path_forms.h"
#include "hostlib/wildcard_mask.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/plugin_api.h"
#include "tests/support/program_arguments.h"

namespace fs = std::filesystem;

namespace {

// A quiet host that does the file work a real one does: makes the folders,
// moves the extracted tree into the target, removes the temporary one and
// matches masks by the host's rule.
struct WorkingHost : QuietHost {
 protected:
  int OnMakeDirectory(const char* path, int) override { return MakeDirectoryTree(path) ? 1 : 0; }
  void OnRemoveDirectoryTree(const char* directory) override { RemoveTree(directory); }
  int OnMoveTree(const char* source, const char* target, const char*, const char*) override {
    return MoveTreeMerging(source, target) ? 1 : 0;
  }
  void OnCompileMask(char* slot, const char* mask) override { CompileWildcardMask(slot, mask); }
  int OnMatchMask(const char* name, const char* slot, int hasDot) override {
    return MatchWildcardMask(name, slot, hasDot) ? 1 : 0;
  }
};

// What the process holds: resident memory, the heap in use, open descriptors
// and mapped areas.
struct Memory {
  long residentKiB = 0;
  std::size_t heapBytes = 0;
  long descriptors = 0;
  long mappings = 0;
};

long CountLines(const char* path) {
  std::ifstream in(path);
  long lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

Memory Measure() {
  Memory memory;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, 6, "VmRSS:") == 0) memory.residentKiB = std::strtol(line.c_str() + 6, nullptr, 10);
  const struct mallinfo2 heap = mallinfo2();
  memory.heapBytes = heap.uordblks + heap.hblkhd;
  std::error_code error;
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd", error)) {
    (void)fd;
    ++memory.descriptors;
  }
  memory.mappings = CountLines("/proc/self/maps");
  return memory;
}

void Fail(const char* call) {
  std::fprintf(stderr, "bench_memory: %s failed\n", call);
  std::exit(1);
}

struct Scene {
  std::string archive, target, source;
};

// One round: every entry point once, leaving the archive and the folders as
// they were.
void Round(const Scene& scene) {
  const PluginApi& api = Plugin();
  const char* archive = scene.archive.c_str();
  const char* target = scene.target.c_str();
  {
    WorkingHost host;
    QuietListing listing;
    if (!api.ListArchive(&host, archive, &listing) || listing.count != 5) Fail("ListArchive");
  }
  {
    WorkingHost host;
    if (!api.UnpackOneFile(&host, archive, "docs\\sub\\b.txt", target)) Fail("UnpackOneFile");
  }
  {
    WorkingHost host;
    Selection selection{{"docs", true, 0}, {"readme.txt", false, 0}};
    if (!api.UnpackArchive(&host, archive, target, "", &Selection::Next, selection.Context()))
      Fail("UnpackArchive");
  }
  {
    WorkingHost host;
    if (!api.UnpackWholeArchive(&host, archive, "*.bin;docs\\*", target)) Fail("UnpackWholeArchive");
  }
  {
    WorkingHost host;
    SourceSelection sources{{"new.txt", false, 64}};
    if (!api.PackToArchive(&host, archive, "docs", 0, scene.source.c_str(), &SourceSelection::Next,
                           sources.Context()))
      Fail("PackToArchive");
  }
  {
    WorkingHost host;
    Selection selection{{"new.txt", false, 64}};
    if (!api.DeleteFromArchive(&host, archive, "docs", &Selection::Next, selection.Context()))
      Fail("DeleteFromArchive");
  }
  RemoveTree(scene.target);
  MakeDirectoryTree(scene.target);
}

void Print(const char* when, const Memory& m) {
  std::printf("%-26s %10ld %14zu %12ld %9ld\n", when, m.residentKiB, m.heapBytes, m.descriptors, m.mappings);
}

}  // namespace

int main(int argc, char** argv) {
  ProgramArguments arguments("bench_memory",
                             "memory after 100 rounds of every entry point / after many more");
  arguments.Option("--rounds", "N", "the rounds in all (default 100000)");
  arguments.Option("--work", "DIR", "make the work folder in DIR (default: the temporary folder)");
  arguments.Parse(argc, argv);
  char* end = nullptr;
  const std::string text = arguments.Value("--rounds", "100000");
  const unsigned long rounds = std::strtoul(text.c_str(), &end, 10);
  if (*end != '\0' || rounds < 100 || rounds > 100000000)
    arguments.Refuse("--rounds takes a number from 100 to 100000000: " + text);
  const fs::path work = MakeWorkFolder(arguments.Value("--work"), "bench_memory");

  Scene scene;
  scene.archive = HostPath((work / "a.pak").string());
  scene.target = HostPath((work / "target").string());
  scene.source = HostPath((work / "source").string());
  WriteFileBytes(scene.archive, ArchiveBuilder()
                                    .Add("readme.txt", std::string(100, 'r'))
                                    .Add("docs/a.txt", std::string(50, 'a'))
                                    .Add("docs/sub/b.txt", std::string(70, 'b'))
                                    .Add("img/x.bin", std::string(3000, 'x'))
                                    .Add("img/y.bin", std::string(10, 'y'))
                                    .Build());
  MakeDirectoryTree(scene.target);
  MakeDirectoryTree(scene.source);
  WriteFileBytes(scene.source + "\\new.txt", std::string(64, 'n'));

  std::printf("%-26s %10s %14s %12s %9s\n", "", "RSS KiB", "heap bytes", "descriptors", "mappings");
  const Clock::time_point start = Clock::now();
  Measure();  // what measuring itself keeps (the streams' locale) counts in both figures
  for (unsigned long i = 0; i < 100; ++i) Round(scene);
  const Memory early = Measure();
  Print("after 100 rounds", early);
  for (unsigned long i = 100; i < rounds; ++i) Round(scene);
  const Memory late = Measure();
  char label[64];
  std::snprintf(label, sizeof label, "after %lu rounds", rounds);
  Print(label, late);
  std::printf("%-26s %10ld %14lld %12ld %9ld\n", "difference", late.residentKiB - early.residentKiB,
              static_cast<long long>(late.heapBytes) - static_cast<long long>(early.heapBytes),
              late.descriptors - early.descriptors, late.mappings - early.mappings);
  std::printf("\n%lu rounds of 6 calls in %.1f s. Goal: the last figures equal those after\n"
              "100 rounds (a difference of 0, or a few KiB of resident pages at most).\n",
              rounds, Seconds(start));
  fs::remove_all(work);
  return 0;
}
