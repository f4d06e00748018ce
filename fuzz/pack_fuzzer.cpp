// Fuzz target: adds files chosen by the fuzzer (names, sizes, reported
// sizes, a stop step, a failing call) into an archive made of any bytes, and
// checks the archive after: every entry from before is still listed, with
// its old bytes or the whole bytes of the file that replaces it, and the
// layout is sound.
//
// Input: the archive's bytes, then the parameters, read from the end: the
// step that stops (0: none), the answers to questions (one bit each), the
// flags (bit 0 the move flag), the current path, the number of files and four
// bytes per file (how its name is made, its length and how the host reports
// its size: bits 0-3 the way, bits 4-7 a distance from the 2 GiB edge), then
// the fault plan (fuzz_support.h), then the length of the source folder's
// path (0: as it is; else 180 to 259 characters, a folder of 'L's inside it).
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/posix/fault_switch.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_invariants.h"
#include "tests/support/files.h"
#include "tests/support/message_texts.h"
#include "tests/support/plugin_api.h"

namespace fs = std::filesystem;

namespace {

const char* const CurrentPaths[] = {
    "", "\\", "docs", "\\docs", "Docs\\Sub", "__$UPDIR", "__$UPDIR\\x",
    "d234567890123456789012345678901234567890123",  // 43 characters: few names fit behind it
};

// Components of new names: cases, dots, ".." and its host form, Windows-1252
// letters, a long one, an empty one.
const char* const Parts[] = {
    "a", "B.TXT", "docs", "Docs", "__$UPDIR", "..", "x y", "\xC9t\xE9",
    "a234567890123456789012345678901234567890", "readme.txt", "", "sub", "c.dat", "_",
};
constexpr std::size_t PartCount = sizeof Parts / sizeof Parts[0];

const std::size_t Lengths[] = {0, 1, 7, 64, 100, 255, 1000, 4096};

struct FileChoice {
  std::uint8_t name, mix, length, reported;
};

struct Parameters {
  std::uint8_t stopAtStep, answers, flags, path;
  std::vector<FileChoice> files;
};

Parameters ReadParameters(InputTail& tail) {
  Parameters p;
  p.stopAtStep = tail.Next();
  p.answers = tail.Next();
  p.flags = tail.Next();
  p.path = tail.Next();
  const unsigned count = tail.Next() % 5;
  for (unsigned n = 0; n < count; ++n) {
    FileChoice f;
    f.name = tail.Next();
    f.mix = tail.Next();
    f.length = tail.Next();
    f.reported = tail.Next();
    p.files.push_back(f);
  }
  return p;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The directory of an entry of the archive, or one of the fixed paths.
std::string ChoosePath(std::uint8_t choice, const ParsedArchive& archive) {
  if (choice == 0x40) return "";  // passed as a null pointer
  if ((choice & 0x80) && !archive.entries.empty()) {
    const std::vector<std::string> parts =
        Components(archive.entries[(choice & 0x7F) % archive.entries.size()].name);
    std::string path;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) path += (i ? "\\" : "") + HostForm(parts[i]);
    return path;
  }
  return CurrentPaths[choice % (sizeof CurrentPaths / sizeof CurrentPaths[0])];
}

// An existing entry's name below the current path, in another case now and
// then, so that files replace entries; or a name made of the parts above.
std::string ChooseName(const FileChoice& f, const std::string& currentPath,
                       const ParsedArchive& archive) {
  if ((f.name & 0x80) && !archive.entries.empty()) {
    std::string name = archive.entries[f.mix % archive.entries.size()].name;
    for (const std::string& prefix : ArchiveForms(currentPath, HostString::CurrentPath))
      if (!prefix.empty() && name.compare(0, prefix.size(), prefix) == 0) {
        name = name.substr(prefix.size());
        break;
      }
    name = HostForm(name);
    return (f.name & 0x40) ? Upper(name) : name;
  }
  std::string name;
  const unsigned count = 1 + (f.name & 3) % 3;
  for (unsigned j = 0; j < count; ++j)
    name += (j ? "\\" : "") + std::string(Parts[(f.mix + 5 * j + (f.name >> 2)) % PartCount]);
  return name;
}

// The sizes that put the archive at the 2 GiB edge: with `others` the bytes
// the archive and the other files take, a file reported this large makes the
// largest size of the file (the archive, all new data and the new directory
// behind it) land `distance` bytes past 2^31 - 1, so that a small distance
// makes only the largest size pass the edge, as the add goes behind the end
// first, while the archive after the add stays below it.
double EdgeSize(double others, int distance) { return 2147483647.0 - others + distance; }

double Reported(std::uint8_t how, std::size_t length, double others) {
  const int distance = (how >> 4) - 8;  // -8 .. 7
  switch (how % 16) {
    case 1: return static_cast<double>(length / 2);       // the file is longer
    case 2: return static_cast<double>(length + 10);      // the file is shorter
    case 3: return 0.0;
    case 4: return 2147483647.0;                          // the archive would reach 2 GiB
    case 5: return 4294967296.0 + 5;                      // does not fit 32 bits
    case 6: return 1e18;
    case 8: return EdgeSize(others, distance * 8);        // bytes around the edge
    case 9: return EdgeSize(others, distance * 256);      // a few records around it
    case 10: return EdgeSize(others, distance * 65536);   // a few views around it
    case 11: return 2147483648.0 + distance;              // 2^31, as two files may sum
    case 12: return 4294967295.0 + distance;              // 2^32 - 1: the last size in 32 bits
    case 13: return -1.0 - distance * distance;           // a host that reports nonsense
    case 14: return static_cast<double>(length) + distance * 4096.0;
    default: return static_cast<double>(length);
  }
}

// The bytes a complete copy of a file takes: as many as requested, the
// reported size truncated, and no more than the file has.
std::string RequestedPart(const std::string& bytes, double reported) {
  if (!(reported >= 0.0) || reported >= static_cast<double>(bytes.size())) return bytes;
  return bytes.substr(0, static_cast<std::size_t>(reported));
}

std::string Contents(std::size_t index, std::size_t length) {
  std::string data(length, '\0');
  for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<char>(index * 31 + i * 13 + 1);
  return data;
}

// Writes a source file unless its name would leave the source directory or
// cannot be a path; such a file then simply does not exist.
void WriteSource(const std::string& sourceDirectory, const std::string& name, const std::string& data) {
  std::string path = sourceDirectory;
  std::string part;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '\\') {
      part += name[i];
      continue;
    }
    if (part.empty() || part == "." || part == "..") return;
    path += "/" + part;
    part.clear();
  }
  const fs::path local = LocalPath(path);  // as the plug-in will look for it
  std::error_code error;
  fs::create_directories(local.parent_path(), error);
  if (!error && !fs::exists(local, error)) WriteFileBytes(path, data);
}

// Whether the add removed what its files replace before it read them (the
// order it takes where the largest size would pass 2 GiB or cannot be had):
// a removal step's line comes before the line of the adding phase.
bool RemovedFirst(const TestHost& host) {
  for (const std::string& text : host.progressTexts) {
    if (text == texts::AddingFiles) return false;
    if (text.compare(0, std::strlen(texts::DeletingPrefix), texts::DeletingPrefix) == 0) return true;
  }
  return false;
}

bool ShowedError(const TestHost& host, const char* text) {
  for (const ShownMessage& m : host.messages)
    if (m.style == StyleError && m.text == text) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzWorkspace workspace;
  InputTail tail(data, size);
  const Parameters parameters = ReadParameters(tail);
  const FaultPlan plan = ReadFaultPlan(tail);
  const std::uint8_t reach = tail.Next();
  const std::string before = tail.Rest();
  workspace.Reset(before);
  const std::string sourceFolder =
      reach == 0 ? workspace.source : workspace.FolderOfLength(workspace.source, 180 + reach % 80);
  const ParsedArchive parsed = ParseArchive(before);

  const std::string currentPath = ChoosePath(parameters.path, parsed);
  SourceSelection selection;
  // What the archive and the new records take, for the sizes at the edge.
  double others = static_cast<double>(before.size()) +
                  64.0 * static_cast<double>(parsed.entries.size() + parameters.files.size());
  for (std::size_t i = 0; i < parameters.files.size(); ++i) {
    const FileChoice& f = parameters.files[i];
    const std::string name = ChooseName(f, currentPath, parsed);
    const std::size_t length = Lengths[f.length & 7] + (f.length >> 3);
    const bool directory = (f.name & 0x30) == 0x30;
    if (!directory) WriteSource(sourceFolder, name, Contents(i, length));
    const double reported = Reported(f.reported, length, others);
    if (reported > 0 && reported < 4294967296.0) others += reported;
    selection.items.push_back({name, directory, reported});
  }

  // What may be added: each file under either reading of its name, with the
  // bytes that are on disk at its path now.
  AllowedChange allowed;
  for (const SelectedItem& item : selection.items) {
    if (item.directory) continue;
    const std::string path = sourceFolder + "/" + item.name;
    std::error_code error;
    const std::string bytes = fs::is_regular_file(LocalPath(path), error) ? ReadFileBytes(path) : "";
    for (const std::string& prefix : ArchiveForms(currentPath, HostString::CurrentPath))
      for (const std::string& name : ArchiveForms(item.name, HostString::PackedName))
        if (prefix.size() + name.size() <= 50)
          allowed.added.push_back({prefix + name, RequestedPart(bytes, item.size)});
  }
  allowed.sameName = SameNameIgnoringCase;
  allowed.wholeReplacements = true;
  // An entry that a file replaces is listed afterwards with its old bytes or
  // with that file's whole: no stop, answer, size or failing call may lose it.
  allowed.mayReplace = [&](const ParsedEntry& entry) {
    for (const AllowedChange::File& file : allowed.added)
      if (SameNameIgnoringCase(file.name, entry.name)) return true;
    return false;
  };

  TestHost host;
  const NotedHost noted(host);
  host.stopAtStep = parameters.stopAtStep;
  for (int bit = 0; bit < 8; ++bit)
    host.answers.push_back((parameters.answers >> bit & 1) ? AnswerYes : AnswerNo);
  plan.ApplyTo(host);
  PlannedCall call(plan);
  // A path byte of 0x40 passes no current path (a null pointer): the top level, as "".
  const char* const path = parameters.path == 0x40 ? nullptr : currentPath.c_str();
  const BOOL result = Plugin().PackToArchive(&host, workspace.hostArchive.c_str(), path,
                                             parameters.flags & 1, HostPath(sourceFolder).c_str(),
                                             &SourceSelection::Next, selection.Context());
  call.End();

  const bool refusedRoom = plan.refuseFreeSpace && !host.freeSpaceQuestions.empty();
  Require("packing", CheckHostAfterCall(host, result, refusedRoom));
  Require("packing", CheckReleased(workspace.archive));
  workspace.CheckOutside("packing");
  // The order that removes first reads every replacing file into a copy of
  // its own before the removal, so a read error after the removal is one of
  // that copy, on the disk that holds the archive: only then may a replaced
  // entry be gone, as when the archive itself cannot be written.
  if (call.Faulted() && plan.function == FaultFunction::ReadFile && RemovedFirst(host) &&
      ShowedError(host, texts::CannotReadSource))
    allowed.mayRemove = allowed.mayReplace;
  const MappedFile mapped(workspace.archive);
  const std::string_view after = mapped.bytes();
  Require("packing", CheckArchiveChange(before, after, allowed));
  // A refusal changes nothing, apart from the header an empty file receives;
  // when the file cannot be cut back to its size after the growth (a failing
  // call that sets the file's end, or a view or mapping that could not be
  // given back, which keeps the file from shrinking), unreferenced bytes may
  // stay behind its old end.
  const bool cutFailed = call.Faulted() && (plan.function == FaultFunction::SetEndOfFile ||
                                            plan.function == FaultFunction::SetFilePointer ||
                                            plan.function == FaultFunction::CloseHandle ||
                                            plan.function == FaultFunction::UnmapViewOfFile);
  const bool onlyGrown = after.size() > before.size() && after.compare(0, before.size(), before) == 0;
  if (result == FALSE && after != before && !before.empty() && !(cutFailed && onlyGrown))
    Require("packing", {"the call failed and still changed the archive"});
  return 0;
}
