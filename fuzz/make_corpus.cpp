// Writes the seed corpus of the fuzz targets: small archives of the shapes
// the format allows and of the damaged shapes readers must survive, and for
// deletion and packing the same archives with a few parameter tails.
// Usage: make_corpus DIRECTORY (makes DIRECTORY/<target>/<seed>).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/fault_function.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/program_arguments.h"

namespace fs = std::filesystem;

namespace {

struct Seed {
  std::string name;
  std::string bytes;
};

std::string Data(std::size_t count, char seed) {
  std::string data(count, '\0');
  for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<char>(seed + i * 3);
  return data;
}

std::vector<Seed> Archives() {
  std::vector<Seed> seeds;
  seeds.push_back({"empty-file", ""});
  seeds.push_back({"eleven-bytes", std::string("PACK\x0c\0\0\0\0\0\0", 11)});
  seeds.push_back({"no-entries", HeaderBytes(12, 0)});

  ArchiveBuilder tree;
  tree.Add("readme.txt", Data(40, 'r')).Add("docs/a.txt", Data(20, 'a')).Add("docs/sub/b.txt", Data(30, 'b'))
      .Add("docs/empty", "").Gap(9).Add("Img/X.BIN", Data(50, 'x'));
  seeds.push_back({"tree", tree.Build()});
  tree.DirectoryFirst().Trailing(7);
  seeds.push_back({"tree-directory-first", tree.Build()});

  ArchiveBuilder climbing;
  climbing.Add("../x", "1").Add("a/../b", "2").Add("..\\y", "3").Add(".. /z", "4").Add("/abs/c", "5")
      .Add("a/..", "6").Add("d/con/aux", "7").Add("__$UPDIR/e", "8").Add("../../../../f", "9");
  seeds.push_back({"climbing-names", climbing.Build()});

  ArchiveBuilder sameNames;
  sameNames.Add("dup", "first").Add("dup", "second").Add("Dup", "third").Add("z0", "").Add("z1", "")
      .Add("dir", "file beside dir").Add("dir/inner", "inside");
  seeds.push_back({"same-names", sameNames.Build()});

  std::string unterminated = ArchiveBuilder().Add(std::string(56, 'n'), "abc").Add("ok", "d").Build();
  seeds.push_back({"unterminated-name", unterminated});

  ArchiveBuilder two;
  two.Add("a", Data(30, 'a')).Add("b", Data(30, 'b'));
  std::string partial = two.Build() + std::string(10, 'p');
  PatchHeader(partial, HeaderField::DirLength, 2 * 64 + 10);
  seeds.push_back({"partial-record", partial});

  std::string outside = two.Build();
  PatchRecord(outside, 1, RecordField::Size, 0x7FFFFFF0);
  seeds.push_back({"data-outside", outside});

  std::string overlapping = two.Build();
  PatchRecord(overlapping, 1, RecordField::Offset, two.EntryOffset(0) + 10);
  seeds.push_back({"overlapping", overlapping});

  std::string wrapping = two.Build();
  PatchHeader(wrapping, HeaderField::DirOffset, 0xFFFFFFF0);
  seeds.push_back({"directory-wraps", wrapping});
  return seeds;
}

// Parameter tails in the order the targets read them; written reversed,
// since the targets read from the input's end.
std::string Tail(std::vector<unsigned char> parameters) {
  return std::string(parameters.rbegin(), parameters.rend());
}

// The bytes of a fault plan (fuzz/fuzz_support.h): none, or `function`
// failing at its `nth` call, once or persisting, with the host's byte and a stop.
std::vector<unsigned char> NoFault() { return {0, 0, 0, 0, 0}; }
std::vector<unsigned char> Fault(FaultFunction function, unsigned nth, bool persisting,
                                 unsigned char host = 0, unsigned char stop = 0) {
  return {static_cast<unsigned char>(1 + static_cast<int>(function)), static_cast<unsigned char>(nth - 1),
          static_cast<unsigned char>(persisting ? 1 : 0), host, stop};
}
std::vector<unsigned char> Joined(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The plans every seed of the listing and the extraction is written with.
const std::vector<std::pair<std::string, std::vector<unsigned char>>> Plans = {
    {"", NoFault()},
    {"-alloc-fails", Fault(FaultFunction::HeapAlloc, 1, false)},
    {"-mapping-fails", Fault(FaultFunction::MapViewOfFile, 1, true)},
    {"-record-refused", {0, 0, 0, 0x80, 0}},
};

// Mask lists for the extraction, as the count and (kind, entry) per mask,
// and the byte that adds empty items: kinds with bit 0 set are made from
// an entry, the others are fixed masks (fuzz/extract_fuzzer.cpp).
// Each is followed by the length of the target's path: as it is, or near MAX_PATH.
const std::vector<std::pair<std::string, std::vector<unsigned char>>> MaskTails = {
    {"", {0, 0}},
    {"-masks", {3, 2 * 2, 0, 3, 0, 2 * 3 + 1, 1, 0, 0}},
    {"-masks-with-empty-items", {2, 1, 2, 2 * 1 + 1, 0, 3, 0}},
    {"-long-target", {0, 40}},
};

const std::vector<std::pair<std::string, std::string>> DeleteTails = {
    // stop, answers, path entry, path depth, count, (entry, component) per item, fault plan
    {"top-two", Tail({0, 0xFF, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0})},
    {"subdirectory", Tail({0, 0xFF, 1, 0x81, 2, 1, 1, 2, 1, 0, 0, 0, 0, 0})},
    {"stopped", Tail({1, 0x01, 0, 0, 3, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0})},
    {"stopped-declined", Tail({2, 0x00, 0, 0, 3, 0, 0, 1, 0x80, 4, 0, 0, 0, 0, 0, 0})},
    {"write-back-fails", Tail(Joined({0, 0xFF, 0, 0, 2, 0, 0, 1, 0}, Fault(FaultFunction::SetEndOfFile, 1, true)))},
    {"mapping-fails", Tail(Joined({0, 0xFF, 0, 0, 1, 0, 0}, Fault(FaultFunction::MapViewOfFile, 1, false)))},
    {"no-current-path", Tail({0, 0xFF, 0, 0x40, 1, 0, 0, 0, 0, 0, 0, 0})},
};

// stop, answers, flags, path, count, (name, mix, length, reported) per file
const std::vector<std::pair<std::string, std::vector<unsigned char>>> PackParameters = {
    {"new-files", {0, 0xFF, 0, 0, 2, 0x00, 1, 3, 0, 0x01, 6, 2, 0}},
    {"replacing", {0, 0xFF, 0, 0, 2, 0xC0, 0, 4, 0, 0x80, 1, 1, 2}},
    {"in-directory", {0, 0xFF, 0, 2, 1, 0x01, 12, 3, 1}},
    {"stopped", {2, 0xFF, 0, 0, 3, 0x80, 0, 2, 0, 0x00, 3, 3, 0, 0x00, 9, 1, 0}},
    // A stop while adding a new file, with a file that replaces an entry behind it.
    {"stopped-before-replacement", {2, 0xFF, 0, 0, 2, 0x00, 3, 3, 0, 0x80, 1, 2, 0}},
    // A stop in the removal of two replaced entries, confirmed.
    {"stopped-in-removal", {1, 0xFF, 0, 0, 2, 0x80, 0, 2, 0, 0x80, 1, 2, 0}},
    {"too-large", {0, 0xFF, 0, 0, 1, 0x00, 0, 2, 4}},
    {"move-declined", {0, 0x00, 1, 0, 1, 0x00, 0, 2, 0}},
    // A replacing file reported so large that only the largest size on the
    // way passes 2 GiB, with a new file beside it.
    {"replacing-at-the-edge", {0, 0xFF, 0, 0, 2, 0x80, 0, 2, 0x88, 0x00, 3, 3, 0}},
    {"new-file-at-the-edge", {0, 0xFF, 0, 0, 1, 0x00, 0, 2, 0x78}},
    {"no-current-path", {0, 0xFF, 0, 0x40, 2, 0x80, 0, 2, 0, 0x00, 3, 3, 0}},
};

// The plans the packing seeds are written with, each followed by the length
// of the source folder's path: as it is, or near MAX_PATH.
const std::vector<std::pair<std::string, std::vector<unsigned char>>> PackPlans = {
    {"", Joined(NoFault(), {0})},
    {"-growth-unmapped", Joined(Fault(FaultFunction::MapViewOfFile, 2, false), {0})},
    {"-source-unread", Joined(Fault(FaultFunction::ReadFile, 1, true), {0})},
    {"-no-room", {0, 0, 0, 0x01, 0, 0}},
    {"-long-source-folder", Joined(NoFault(), {60})},
};

void Write(const fs::path& directory, const std::string& name, const std::string& bytes) {
  fs::create_directories(directory);
  WriteFileBytes((directory / name).string(), bytes);
}

}  // namespace

int main(int argc, char** argv) {
  ProgramArguments arguments("make_corpus", "writes the fuzz targets' seed inputs into DIRECTORY/<target>/");
  arguments.Operands("DIRECTORY", 1, 1);
  arguments.Parse(argc, argv);
  const fs::path out = arguments.operands()[0];
  unsigned count = 0;
  // Names that Windows takes as devices or streams, in every form the check
  // knows, one archive each for the extraction (the first refused name ends
  // an extraction), with no fault and the mask "*".
  const char* const deviceNames[] = {"con",  "docs/COM1.txt", "lpt9",  "Aux .log", "a:b",  "nul/x",
                                     "com\xB9", "LPT\xB3.x",     "lpt\xB2", "com0",     "prn.", "cons"};
  for (std::size_t i = 0; i < sizeof deviceNames / sizeof deviceNames[0]; ++i) {
    const std::string bytes = ArchiveBuilder().Add(deviceNames[i], "device").Build();
    Write(out / "extract_fuzzer", "device-name-" + std::to_string(i), bytes + Tail(Joined(NoFault(), {0, 0})));
    ++count;
  }
  for (const Seed& seed : Archives()) {
    for (const auto& [plan, planBytes] : Plans) {
      Write(out / "list_fuzzer", seed.name + plan, seed.bytes + Tail(planBytes));
      ++count;
      for (const auto& [masks, maskBytes] : MaskTails) {
        Write(out / "extract_fuzzer", seed.name + plan + masks, seed.bytes + Tail(Joined(planBytes, maskBytes)));
        ++count;
      }
    }
    for (const auto& [tail, bytes] : DeleteTails) {
      Write(out / "delete_fuzzer", seed.name + "-" + tail, seed.bytes + bytes);
      ++count;
    }
    for (const auto& [name, parameters] : PackParameters) {
      for (const auto& [plan, planBytes] : PackPlans) {
        Write(out / "pack_fuzzer", seed.name + "-" + name + plan, seed.bytes + Tail(Joined(parameters, planBytes)));
        ++count;
      }
    }
  }
  std::printf("make_corpus: %u seeds in %s\n", count, out.string().c_str());
  return 0;
}
