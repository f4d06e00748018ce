// Packing that stops part-way: a source that cannot be opened or read, the
// user stopping the removal or the adding at each step, a new size that cannot
// be stored or set (reached by real sizes and by the fault switch), and failed
// allocations. Each leaves an archive whose header lists exactly the entries
// whose data is in place, and none that a file replaces is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/pack_fixture.h"
#include "tests/support/fault.h"

namespace packing {
namespace {


struct AddStopCase {
  const char* what;
  std::vector<SourceFile> files;  // written to the source directory
  std::vector<SelectedItem> selection;
  const char* currentPath;
  BOOL result;
  const char* shape;
  Contents contents;
  std::vector<std::string> messages;
};

class PackAddStopTest : public PackTest, public testing::WithParamInterface<AddStopCase> {};

TEST_P(PackAddStopTest, LeavesTheDirectoryBehindTheCopiedData) {
  const AddStopCase& c = GetParam();
  WriteArchive(TwoEntries());
  for (const SourceFile& f : c.files) WriteSource(f.name, f.data);
  SourceSelection selection;
  selection.items = c.selection;
  EXPECT_EQ(Pack(selection, c.currentPath), c.result);
  EXPECT_EQ(Shape(Now()), c.shape);
  EXPECT_EQ(EntriesOf(Now()), c.contents);
  EXPECT_EQ(Messages(), c.messages);
  EXPECT_EQ(host.endProgressCount, 1u);
  EXPECT_TRUE(OpenableExclusively(archive));
}

const Contents KeptAB = {{"a", RepeatedBytes(100, 'a')}, {"b", RepeatedBytes(100, 'b')}};
const char* const ShapeAB = "dir 212+128, file 340: a@12+100 b@112+100";
const std::string LongCurrentPath = "\\" + std::string(300, 'p');
// The question about a name that does not fit its field starts with as much
// of it as fits.
const std::string LongNameQuestion = "Adding To PAK File|2|" + std::string(259, 'p') + texts::NameTooLong;

INSTANTIATE_TEST_SUITE_P(
    Cases, PackAddStopTest,
    testing::Values(
        // a would replace the entry a: a replacing add copies every file
        // before it removes anything, and a source missing at its turn leaves
        // the archive as it was.
        AddStopCase{"ReplacingSourceMissing", {{"c", "c"}}, {{"a", false, 30}, {"c", false, 1}}, "",
                    FALSE, ShapeAB, KeptAB, {Message(texts::CannotOpenSource)}},
        AddStopCase{"LaterReplacingSourceMissing", {{"c", "c"}}, {{"c", false, 1}, {"b", false, 30}}, "",
                    FALSE, ShapeAB, KeptAB, {Message(texts::CannotOpenSource)}},
        // Nothing is replaced: the files before the missing one are added.
        AddStopCase{"SecondSourceMissing", {{"c", RepeatedBytes(50, 'c')}}, {{"c", false, 50}, {"x", false, 10}},
                    "", TRUE, "dir 262+192, file 454: a@12+100 b@112+100 c@212+50",
                    {{"a", RepeatedBytes(100, 'a')}, {"b", RepeatedBytes(100, 'b')}, {"c", RepeatedBytes(50, 'c')}},
                    {Message(texts::CannotOpenSource)}},
        // An archive name that does not fit its field is too long: asked
        // about and, answered yes, left out.
        AddStopCase{"ArchiveNameTooLong", {{"c", "cc"}}, {{"c", false, 2}, {std::string(300, 'p'), false, 1}},
                    "", TRUE, "dir 214+192, file 406: a@12+100 b@112+100 c@212+2",
                    {{"a", RepeatedBytes(100, 'a')}, {"b", RepeatedBytes(100, 'b')}, {"c", "cc"}}, {LongNameQuestion}},
        AddStopCase{"CurrentPathTooLong", {{"c", "cc"}}, {{"c", false, 2}}, LongCurrentPath.c_str(), TRUE,
                    ShapeAB, KeptAB, {LongNameQuestion}},
        // A shorter file leaves unreferenced bytes before the directory; the
        // next file follows its data directly.
        AddStopCase{"ShorterThanReported", {{"c", RepeatedBytes(50, 'c')}, {"d", "dddd"}},
                    {{"c", false, 80}, {"d", false, 4}}, "", TRUE,
                    "dir 296+256, file 552: a@12+100 b@112+100 c@212+50 d@262+4",
                    {{"a", RepeatedBytes(100, 'a')}, {"b", RepeatedBytes(100, 'b')}, {"c", RepeatedBytes(50, 'c')}, {"d", "dddd"}},
                    {}},
        // The same for a file that replaces an entry: its record holds the
        // bytes it has, and the space of the rest stays in front of the directory.
        AddStopCase{"ReplacingShorterThanReported", {{"a", RepeatedBytes(20, 'n')}},
                    {{"a", false, 30}}, "", TRUE, "dir 142+128, file 270: b@12+100 a@112+20",
                    {{"b", RepeatedBytes(100, 'b')}, {"a", RepeatedBytes(20, 'n')}}, {}},
        AddStopCase{"LongerThanReported", {{"c", "0123456789"}}, {{"c", false, 4}}, "", TRUE,
                    "dir 216+192, file 408: a@12+100 b@112+100 c@212+4",
                    {{"a", RepeatedBytes(100, 'a')}, {"b", RepeatedBytes(100, 'b')}, {"c", "0123"}}, {}}),
    [](const testing::TestParamInfo<AddStopCase>& info) { return std::string(info.param.what); });

// A replacing file shorter than its reported size gives its record the
// bytes it has in either order: adding first, and removing first (where the
// view of the largest size cannot be mapped).
TEST_F(PackTest, AShorterReplacingFileIsAddedWithItsBytesInEitherOrder) {
  for (const bool removeFirst : {false, true}) {
    SCOPED_TRACE(removeFirst ? "removing first" : "adding first");
    if (removeFirst && !FaultSwitchAvailable()) continue;
    WriteArchive(TwoEntries());
    WriteSource("a", RepeatedBytes(20, 'n'));
    SourceSelection selection;
    selection.items = {{"a", false, 30}};
    host.messages.clear();
    FaultReset();
    if (removeFirst) FaultArm(FaultFunction::MapViewOfFile, 2, ERROR_NOT_ENOUGH_MEMORY);
    const BOOL result = Pack(selection);
    FaultReset();
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(Shape(Now()), "dir 142+128, file 270: b@12+100 a@112+20");
    EXPECT_EQ(EntriesOf(Now()), (Contents{{"b", RepeatedBytes(100, 'b')}, {"a", RepeatedBytes(20, 'n')}}));
    EXPECT_EQ(Messages(), std::vector<std::string>{});
  }
}

// A source path that does not fit its field, with a name that does: each
// "__$UPDIR\" of the name is nine characters on disk and three in the archive.
TEST_F(PackTest, ASourcePathThatDoesNotFitIsRefusedAtItsTurn) {
  WriteArchive(TwoEntries());
  std::string name;
  for (int i = 0; i < 15; ++i) name += "__$UPDIR\\";
  name += "x";
  source += "\\" + std::string(130, 'q');
  SourceSelection selection;
  selection.items = {{name, false, 1}};
  EXPECT_EQ(Pack(selection), TRUE);
  EXPECT_EQ(Now(), TwoEntries());
  EXPECT_EQ(Messages(), std::vector<std::string>{Message(texts::CannotOpenSource)});
  EXPECT_TRUE(OpenableExclusively(archive));
}

// The archive itself cannot be read into itself: the exclusive open of the
// archive keeps the source open out.
TEST_F(PackTest, TheArchiveItselfCannotBeAdded) {
  WriteArchive(TwoEntries());
  SourceSelection selection;
  selection.items = {{"a.pak", false, 340}};
  source = HostPath(dir.Path());
  EXPECT_EQ(Pack(selection), TRUE);
  EXPECT_EQ(Now(), TwoEntries());
  EXPECT_EQ(Messages(), std::vector<std::string>{Message(texts::CannotOpenSource)});
}

TEST_F(PackTest, AFailedReadStopsLikeAFailedOpen) {
  SKIP_WITHOUT_FAULT_SWITCH();
  WriteArchive(TwoEntries());
  SourceSelection selection = Files({{"c", "cc"}, {"d", "ddd"}});
  FaultReset();
  FaultArm(FaultFunction::ReadFile, 2, ERROR_READ_FAULT);
  const BOOL result = Pack(selection);
  FaultReset();
  EXPECT_EQ(result, TRUE);
  EXPECT_EQ(Shape(Now()), "dir 214+192, file 406: a@12+100 b@112+100 c@212+2");
  EXPECT_EQ(Messages(), std::vector<std::string>{Message(texts::CannotReadSource)});
  EXPECT_TRUE(OpenableExclusively(archive));
}

// a, b, c and a directory of three; B and A replace b and a, x and y are new.
// Steps 1 to 4 copy B, A, x and y behind the end of the file; step 5 removes
// a, step 6 b.
std::string ThreeEntries() {
  return ArchiveBuilder()
      .Add("a", RepeatedBytes(100, 'a'))
      .Add("b", RepeatedBytes(100, 'b'))
      .Add("c", RepeatedBytes(50, 'c'))
      .Build();
}

struct UserStopCase {
  unsigned step;
  const char* shape;
  Contents contents;
};

class PackUserStopTest : public PackTest, public testing::WithParamInterface<UserStopCase> {};

TEST_P(PackUserStopTest, StopsAtEachStepWithAConsistentArchive) {
  const UserStopCase& c = GetParam();
  WriteArchive(ThreeEntries());
  SourceSelection selection =
      Files({{"B", RepeatedBytes(20, 'B')}, {"A", RepeatedBytes(30, 'A')}, {"x", "xxxxx"}, {"y", "yyyyyyy"}});
  host.stopAtStep = c.step;
  host.answers = {AnswerYes};
  EXPECT_EQ(Pack(selection), TRUE);
  EXPECT_EQ(Shape(Now()), c.shape);
  EXPECT_EQ(EntriesOf(Now()), c.contents);
  std::vector<std::string> expected;
  if (c.step != 0 && c.step < 4) expected.push_back(Message(texts::UserBreak, StyleNotice));
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(host.endProgressCount, 1u);
  EXPECT_TRUE(OpenableExclusively(archive));
}

const Contents AllAdded = {{"c", RepeatedBytes(50, 'c')},   {"b", RepeatedBytes(20, 'B')}, {"a", RepeatedBytes(30, 'A')},
                           {"x", "xxxxx"},          {"y", "yyyyyyy"}};

const Contents Replaced = {{"c", RepeatedBytes(50, 'c')}, {"b", RepeatedBytes(20, 'B')}, {"a", RepeatedBytes(30, 'A')}};
const char* const ShapeReplaced = "dir 112+192, file 304: c@12+50 b@62+20 a@82+30";
const char* const AllAddedShape = "dir 124+320, file 444: c@12+50 b@62+20 a@82+30 x@112+5 y@117+7";

INSTANTIATE_TEST_SUITE_P(
    Steps, PackUserStopTest,
    testing::Values(
        // Stopped while copying: the files copied so far are added and the
        // entries they replace removed; a, which A would have replaced,
        // stays with its old bytes. The directory follows the last data.
        UserStopCase{1, "dir 182+192, file 374: a@12+100 c@112+50 b@162+20",
                     {{"a", RepeatedBytes(100, 'a')}, {"c", RepeatedBytes(50, 'c')}, {"b", RepeatedBytes(20, 'B')}}},
        UserStopCase{2, ShapeReplaced, Replaced},
        UserStopCase{3, "dir 117+256, file 373: c@12+50 b@62+20 a@82+30 x@112+5",
                     {{"c", RepeatedBytes(50, 'c')}, {"b", RepeatedBytes(20, 'B')}, {"a", RepeatedBytes(30, 'A')}, {"x", "xxxxx"}}},
        // After the last file: all is added, and a stop that left nothing
        // out is no stop.
        UserStopCase{4, AllAddedShape, AllAdded},
        // Stopped in the removal: every file is in by then, so nothing is
        // asked and nothing said; the removal and the call complete.
        UserStopCase{5, AllAddedShape, AllAdded},
        UserStopCase{6, AllAddedShape, AllAdded},
        UserStopCase{0, AllAddedShape, AllAdded}),
    [](const testing::TestParamInfo<UserStopCase>& info) {
      return "Step" + std::to_string(info.param.step);
    });

// A replacing add grows the file to its largest size (the old archive, the
// new data and the new directory) before anything is removed. Where that
// size cannot be set or mapped, it removes first, with every source open,
// and grows the file only to its new size: a failure there, too, leaves the
// archive as it was. It cuts the file at the end, whether the archive has
// grown or shrunk; a cut that fails leaves the complete archive with
// unreferenced bytes behind its directory.
struct ResizeFaultCase {
  const char* what;
  FaultFunction function;
  unsigned nth;    // the call of the resize; the open made the ones before
  unsigned times;  // calls that fail from the nth on
  DWORD error;
  bool grows;      // a of 300 bytes (the archive grows), or of 30 (it shrinks)
  BOOL result;
  const char* shape;
};

class PackResizeFaultTest : public PackTest, public testing::WithParamInterface<ResizeFaultCase> {};

TEST_P(PackResizeFaultTest, LosesNoEntry) {
  SKIP_WITHOUT_FAULT_SWITCH();
  const ResizeFaultCase& c = GetParam();
  WriteArchive(TwoEntries());
  SourceSelection selection = Files({{"a", RepeatedBytes(c.grows ? 300 : 30, 'A')}, {"c", "cc"}});
  FaultReset();
  FaultArm(c.function, c.nth, c.error, c.times);
  const BOOL result = Pack(selection);
  const unsigned calls = FaultCalls(c.function);
  FaultReset();
  ASSERT_GE(calls, c.nth) << "the run made no such call";
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(Shape(Now()), c.shape);
  if (c.result == FALSE) {
    EXPECT_EQ(Now(), TwoEntries());
    EXPECT_EQ(Messages(), std::vector<std::string>{Message(texts::CannotResize)});
  } else {
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(EntriesOf(Now()), (Contents{{"b", RepeatedBytes(100, 'b')},
                                          {"a", RepeatedBytes(c.grows ? 300 : 30, 'A')},
                                          {"c", "cc"}}));
  }
  EXPECT_EQ(host.endProgressCount, 1u);
  EXPECT_TRUE(OpenableExclusively(archive));
}

const char* const Unchanged = "dir 212+128, file 340: a@12+100 b@112+100";
// b moved down, a and c added; the file keeps its largest size: 340 bytes,
// the new data and three records.
const char* const GrownUncut = "dir 414+192, file 834: b@12+100 a@112+300 c@412+2";
const char* const ShrunkUncut = "dir 144+192, file 564: b@12+100 a@112+30 c@142+2";
// Removed first: the file grown to its new size only, or cut to it.
const char* const GrownRemovingFirst = "dir 414+192, file 606: b@12+100 a@112+300 c@412+2";
const char* const ShrunkRemovingFirst = "dir 144+192, file 336: b@12+100 a@112+30 c@142+2";
// Removed first, and the cut failed: the file keeps its old size.
const char* const ShrunkRemovingFirstUncut = "dir 144+192, file 340: b@12+100 a@112+30 c@142+2";

INSTANTIATE_TEST_SUITE_P(
    Calls, PackResizeFaultTest,
    testing::Values(
        // The largest size cannot be set or mapped once: removed first.
        ResizeFaultCase{"SetFilePointerAtTheLargestSize", FaultFunction::SetFilePointer, 1, 1, ERROR_NEGATIVE_SEEK, true, TRUE, GrownRemovingFirst},
        ResizeFaultCase{"SetEndOfFileAtTheLargestSize", FaultFunction::SetEndOfFile, 1, 1, ERROR_DISK_FULL, true, TRUE, GrownRemovingFirst},
        ResizeFaultCase{"CreateFileMappingAAtTheLargestSize", FaultFunction::CreateFileMappingA, 2, 1, ERROR_NOT_ENOUGH_MEMORY, true, TRUE, GrownRemovingFirst},
        ResizeFaultCase{"MapViewOfFileAtTheLargestSize", FaultFunction::MapViewOfFile, 2, 1, ERROR_NOT_ENOUGH_MEMORY, true, TRUE, GrownRemovingFirst},
        ResizeFaultCase{"MapViewOfFileAtTheLargestSizeShrinking", FaultFunction::MapViewOfFile, 2, 1, ERROR_NOT_ENOUGH_MEMORY, false, TRUE, ShrunkRemovingFirst},
        ResizeFaultCase{"SetFilePointerAtTheLargestSizeShrinking", FaultFunction::SetFilePointer, 1, 1, ERROR_NEGATIVE_SEEK, false, TRUE, ShrunkRemovingFirst},
        // Neither the largest size nor the new one: nothing changes.
        ResizeFaultCase{"SetEndOfFileAtEverySize", FaultFunction::SetEndOfFile, 1, kFaultForever, ERROR_DISK_FULL, true, FALSE, Unchanged},
        ResizeFaultCase{"MapViewOfFileAtEverySize", FaultFunction::MapViewOfFile, 2, kFaultForever, ERROR_NOT_ENOUGH_MEMORY, true, FALSE, Unchanged},
        ResizeFaultCase{"CreateFileMappingAAtEverySize", FaultFunction::CreateFileMappingA, 2, kFaultForever, ERROR_NOT_ENOUGH_MEMORY, true, FALSE, Unchanged},
        // The new size of the remove-first order is set but cannot be mapped.
        ResizeFaultCase{"MapViewOfFileAtBothSizes", FaultFunction::MapViewOfFile, 2, 3, ERROR_NOT_ENOUGH_MEMORY, true, FALSE, Unchanged},
        // The archive shrinks: removing first needs no growth, only the cut fails.
        ResizeFaultCase{"SetEndOfFileAtEverySizeShrinking", FaultFunction::SetEndOfFile, 1, kFaultForever, ERROR_DISK_FULL, false, TRUE, ShrunkRemovingFirstUncut},
        // The cut at the end.
        ResizeFaultCase{"SetFilePointerWhileCuttingLarger", FaultFunction::SetFilePointer, 2, 1, ERROR_NEGATIVE_SEEK, true, TRUE, GrownUncut},
        ResizeFaultCase{"SetEndOfFileWhileCuttingLarger", FaultFunction::SetEndOfFile, 2, 1, ERROR_DISK_FULL, true, TRUE, GrownUncut},
        ResizeFaultCase{"SetFilePointerWhileCuttingSmaller", FaultFunction::SetFilePointer, 2, 1, ERROR_NEGATIVE_SEEK, false, TRUE, ShrunkUncut},
        ResizeFaultCase{"SetEndOfFileWhileCuttingSmaller", FaultFunction::SetEndOfFile, 2, 1, ERROR_DISK_FULL, false, TRUE, ShrunkUncut}),
    [](const testing::TestParamInfo<ResizeFaultCase>& info) { return std::string(info.param.what); });

struct HugeSizeCase {
  const char* what;
  std::vector<double> reported;  // for files "a" (30 bytes on disk) and "c" (2 bytes)
};

class PackHugeSizeTest : public PackTest, public testing::WithParamInterface<HugeSizeCase> {};

// Sizes are summed wide before anything is removed: a new size from 2 GiB
// up, or a reported size or total that does not fit 32 bits, is refused with
// the archive as it was.
TEST_P(PackHugeSizeTest, RefusesASizeThatCannotBeStored) {
  const HugeSizeCase& c = GetParam();
  WriteArchive(TwoEntries());
  WriteSource("a", RepeatedBytes(30, 'A'));
  WriteSource("c", "cc");
  SourceSelection selection;
  selection.items = {{"a", false, c.reported[0]}, {"c", false, c.reported[1]}};
  EXPECT_EQ(Pack(selection), FALSE);
  EXPECT_EQ(Now(), TwoEntries());
  EXPECT_EQ(Messages(), std::vector<std::string>{Message(texts::CannotResize)});
  EXPECT_EQ(host.endProgressCount, 1u);
  EXPECT_TRUE(OpenableExclusively(archive));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PackHugeSizeTest,
    testing::Values(HugeSizeCase{"JustTwoGiB", {30, 2147483648.0 - 30 - 112 - 192}},
                    HugeSizeCase{"SizeBeyond32Bits", {30, 4294967296.0}},
                    HugeSizeCase{"TotalBeyond32Bits", {2147483648.0, 2147483648.0}},
                    HugeSizeCase{"Negative", {30, -1}},
                    HugeSizeCase{"BeyondAnyFile", {1e300, 2}}),
    [](const testing::TestParamInfo<HugeSizeCase>& info) { return std::string(info.param.what); });

// ---- A real archive of 2 GiB and more, sparse on disk ----

// Reads and writes at 64-bit offsets through the calls the plug-in uses.
bool SetPosition(HANDLE h, std::uint64_t offset) {
  LONG high = static_cast<LONG>(offset >> 32);
  SetLastError(0);
  const DWORD low = SetFilePointer(h, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
  return low != INVALID_SET_FILE_POINTER || GetLastError() == 0;
}

// Makes `path` a sparse file of `size` bytes with `pieces` written at their offsets.
void MakeSparseFile(const std::string& path, std::uint64_t size,
                    const std::vector<std::pair<std::uint64_t, std::string>>& pieces) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  ASSERT_TRUE(SetPosition(h, size) && SetEndOfFile(h)) << "cannot make " << size << " bytes, error " << GetLastError();
  for (const auto& piece : pieces) {
    DWORD written = 0;
    ASSERT_TRUE(SetPosition(h, piece.first) &&
                WriteFile(h, piece.second.data(), static_cast<DWORD>(piece.second.size()), &written, nullptr));
  }
  CloseHandle(h);
}

std::string ReadAt(const std::string& path, std::uint64_t offset, std::size_t length) {
  std::string bytes(length, '\0');
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<cannot open>";
  DWORD read = 0;
  if (!SetPosition(h, offset) || !ReadFile(h, &bytes[0], static_cast<DWORD>(length), &read, nullptr)) read = 0;
  CloseHandle(h);
  bytes.resize(read);
  return bytes;
}

std::uint64_t SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

struct SparseCase {
  const char* what;
  std::uint64_t entrySize;   // the one entry "big" of the archive, at offset 12
  std::uint64_t trailing;    // unreferenced bytes behind the directory
  std::uint64_t sourceSize;  // the file added, sparse too
  bool fitsA32BitProcess;    // the archive can be mapped by a 32-bit process
};

class PackSparseTest : public PackTest, public testing::WithParamInterface<SparseCase> {};

TEST_P(PackSparseTest, ANewSizeOfTwoGiBIsRefusedBeforeTheRemoval) {
  const SparseCase& c = GetParam();
  if (sizeof(void*) == 4 && !c.fitsA32BitProcess)
    GTEST_SKIP() << "a 32-bit process cannot map an archive of 2 GiB";
  const std::uint64_t dirOffset = 12 + c.entrySize;
  const std::string record = RecordBytes("big", 12, static_cast<std::uint32_t>(c.entrySize));
  const std::string header = HeaderBytes(static_cast<std::uint32_t>(dirOffset), 64);
  MakeSparseFile(archive, dirOffset + 64 + c.trailing,
                 {{0, header}, {12, "first"}, {dirOffset - 4, "last"}, {dirOffset, record}});
  const std::string added = source + "\\added";
  MakeSparseFile(added, c.sourceSize, {{0, "data"}});

  SourceSelection selection;
  selection.items = {{"added", false, static_cast<double>(c.sourceSize)}};
  const BOOL result = Pack(selection);
  const std::uint64_t size = SizeOf(archive);
  const std::string headerAfter = ReadAt(archive, 0, 12);
  const std::string recordAfter = ReadAt(archive, dirOffset, 64);
  const std::string first = ReadAt(archive, 12, 5);
  const std::string last = ReadAt(archive, dirOffset - 4, 4);
  DeleteFileA(archive.c_str());
  DeleteFileA(added.c_str());

  EXPECT_EQ(result, FALSE);
  EXPECT_EQ(Messages(), std::vector<std::string>{Message(texts::CannotResize)});
  // Nothing was removed or cut.
  EXPECT_EQ(size, dirOffset + 64 + c.trailing);
  EXPECT_EQ(headerAfter, header);
  EXPECT_EQ(recordAfter, record);
  EXPECT_EQ(first, "first");
  EXPECT_EQ(last, "last");
}

INSTANTIATE_TEST_SUITE_P(
    Archives, PackSparseTest,
    testing::Values(
        // Every offset stays below 2 GiB (offsets compare as signed 32-bit
        // values); unreferenced bytes make the file larger than 2 GiB.
        SparseCase{"ArchiveOfTwoGiB", (std::uint64_t{1} << 31) - 200, 1200, 300, false},
        SparseCase{"ArchivePlusLargeFile", std::uint64_t{1} << 28, 0,
                   (std::uint64_t{1} << 31) - (std::uint64_t{1} << 28), true}),
    [](const testing::TestParamInfo<SparseCase>& info) { return std::string(info.param.what); });

// A host that writes other bytes over the replacing source while the removal runs.
class SourceSpoilingHost : public TestHost {
 public:
  std::string path;
  bool spoiled = false;
  void OnSetProgressText(const char* text) override {
    TestHost::OnSetProgressText(text);
    if (std::string(text).rfind("deleting: ", 0) != 0) return;
    spoiled = true;
    WriteFileBytes(path, "spoiled");
  }
};

// The new data behind the end of an archive of nearly 2 GiB would make the
// file reach 2 GiB, while the archive afterwards is small: the replaced entry
// is removed first, with the replacing file read before the removal into a
// temporary copy beside the archive, so that what happens to the source
// afterwards cannot cost the entry; the room asked for is that of the new
// data, their records and the copy. The copy is gone afterwards.
TEST_F(PackTest, AReplacingAddThatWouldReachTwoGiBRemovesFirstWithTheSourceReadBeforehand) {
  if (sizeof(void*) == 4) GTEST_SKIP() << "a 32-bit process cannot map an archive of 2 GiB";
  const std::uint32_t entrySize = 0x80000000u - 12 - 64 - 100;
  const std::uint32_t dirOffset = 12 + entrySize;
  MakeSparseFile(archive, std::uint64_t{dirOffset} + 64,
                 {{0, HeaderBytes(dirOffset, 64)}, {12, "old"}, {dirOffset, RecordBytes("big", 12, entrySize)}});
  const std::string data = RepeatedBytes(300, 'N');
  WriteSource("BIG", data);
  SourceSpoilingHost spoiling;
  spoiling.path = source + "\\BIG";
  SourceSelection selection;
  selection.items = {{"BIG", false, 300}};
  const BOOL result = Plugin().PackToArchive(&spoiling, archive.c_str(), "", 0, source.c_str(),
                                             &SourceSelection::Next, selection.Context());
  const std::uint64_t size = SizeOf(archive);
  const std::string after = size < 4096 ? Now() : "";
  DeleteFileA(archive.c_str());

  EXPECT_EQ(result, TRUE);
  EXPECT_TRUE(spoiling.messages.empty());
  EXPECT_EQ(Shape(after), "dir 312+64, file 376: big@12+300");
  EXPECT_EQ(EntriesOf(after), (Contents{{"big", data}}));
  EXPECT_EQ(spoiling.progressTexts,
            (std::vector<std::string>{"creating file list ...", "deleting files which will be overwritten ...",
                                      "deleting: big", "adding files ...", "adding: BIG"}));
  EXPECT_TRUE(spoiling.spoiled);
  ASSERT_EQ(spoiling.freeSpaceQuestions.size(), 1u);
  EXPECT_EQ(spoiling.freeSpaceQuestions[0].bytes, 300.0 + 64 + 300);
  std::vector<std::string> left;
  for (const auto& item : std::filesystem::directory_iterator(dir.path()))
    left.push_back(item.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"src"}) << "the temporary copy stays beside the archive";
}

// ---- Replacing adds in a 32-bit address space, on sparse archives ----

// One entry of a large archive: its name and size; the first 16 bytes of
// its data carry a mark.
struct LargeEntry {
  std::string name;
  std::uint32_t size;
};

std::string MarkOf(const std::string& name) { return (name + "################").substr(0, 16); }

// The records of a large archive, read through its header and directory.
std::vector<ParsedEntry> LargeRecords(const std::string& path) {
  std::vector<ParsedEntry> records;
  const std::string header = ReadAt(path, 0, 12);
  if (header.size() != 12) return records;
  auto u32 = [](const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  const std::string directory = ReadAt(path, u32(header, 4), u32(header, 8));
  for (std::size_t at = 0; at + 64 <= directory.size(); at += 64) {
    ParsedEntry entry;
    entry.name = directory.substr(at, 56).c_str();
    entry.offset = u32(directory, at + 56);
    entry.size = u32(directory, at + 60);
    records.push_back(entry);
  }
  return records;
}

struct AddressSpaceCase {
  const char* what;
  std::vector<LargeEntry> entries;  // in data order, the directory behind them
  std::string replaced;             // the entry that a file of the same size replaces
  unsigned stopAtStep;              // of the host; 0: none
};

class PackAddressSpaceTest : public PackTest, public testing::WithParamInterface<AddressSpaceCase> {};

// The largest size of adding first, the old archive and the new data, may
// find no room for its view in a 32-bit address space where the archive
// before and after does: the add then removes first, and succeeds as that
// order always did. A small new file beside it shows what a stop does in
// that order: it leaves that file out, and says so once the progress display
// has ended.
TEST_P(PackAddressSpaceTest, AReplacingAddSucceedsWhereRemovingFirstFits) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit process maps every size an archive can have";
  const AddressSpaceCase& c = GetParam();
  std::uint32_t offset = 12;
  std::string directory;
  std::vector<std::pair<std::uint64_t, std::string>> pieces;
  std::uint32_t replacedSize = 0;
  for (const LargeEntry& e : c.entries) {
    pieces.push_back({offset, MarkOf(e.name).substr(0, e.size < 16 ? e.size : 16)});
    directory += RecordBytes(e.name, offset, e.size);
    if (e.name == c.replaced) replacedSize = e.size;
    offset += e.size;
  }
  pieces.push_back({0, HeaderBytes(offset, static_cast<std::uint32_t>(directory.size()))});
  pieces.push_back({offset, directory});
  MakeSparseFile(archive, std::uint64_t{offset} + directory.size(), pieces);
  const std::string added = source + "\\" + c.replaced;
  MakeSparseFile(added, replacedSize, {{0, MarkOf("new")}});
  WriteSource("small.txt", "small");

  SourceSelection selection;
  selection.items = {{c.replaced, false, static_cast<double>(replacedSize)}, {"small.txt", false, 5}};
  host.stopAtStep = c.stopAtStep;
  const BOOL result = Pack(selection);
  const std::vector<ParsedEntry> after = LargeRecords(archive);
  std::vector<std::string> marks;
  for (const ParsedEntry& e : after) marks.push_back(ReadAt(archive, e.offset, e.size < 16 ? e.size : 16));
  const std::uint64_t size = SizeOf(archive);
  DeleteFileA(archive.c_str());
  DeleteFileA(added.c_str());

  EXPECT_EQ(result, TRUE);
  // Every entry is there with its mark, the replaced one with the new file.
  std::vector<std::string> expected;
  for (const LargeEntry& e : c.entries)
    if (e.name != c.replaced) expected.push_back(e.name + " " + std::to_string(e.size) + " " + MarkOf(e.name).substr(0, e.size < 16 ? e.size : 16));
  expected.push_back(c.replaced + " " + std::to_string(replacedSize) + " " + MarkOf("new"));
  if (c.stopAtStep == 0) expected.push_back("small.txt 5 small");
  std::vector<std::string> found;
  for (std::size_t i = 0; i < after.size(); ++i)
    found.push_back(after[i].name + " " + std::to_string(after[i].size) + " " + marks[i]);
  EXPECT_EQ(found, expected);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(size, std::uint64_t{after.back().offset} + after.back().size + 64 * after.size())
      << "the directory follows the data, and the file ends with it";
  if (c.stopAtStep == 0) {
    EXPECT_TRUE(host.messages.empty());
  } else {
    EXPECT_EQ(Messages(), std::vector<std::string>{Message(texts::UserBreak, StyleNotice)});
    const std::vector<std::string> calls = host.CallNames();
    EXPECT_LT(std::find(calls.begin(), calls.end(), "EndProgress"),
              std::find(calls.begin(), calls.end(), "ShowMessage"));
  }
  EXPECT_EQ(host.endProgressCount, 1u);
}

constexpr std::uint32_t MiB = 1u << 20;
// Of 1,363,149,218 bytes: adding first would need a view of nearly 2 GiB.
const std::vector<LargeEntry> Archive1300MiB = {
    {"a.txt", 100}, {"big.bin", 700 * MiB}, {"mid.bin", 600 * MiB}, {"c.txt", 50}};
// Of 1,782,579,682 bytes: replacing the 200 MiB entry stays below 2 GiB at
// its largest size (adding first is tried), replacing the 400 MiB entry does
// not (the add removes first from the start).
const std::vector<LargeEntry> Archive1700MiB = {
    {"a.txt", 100}, {"big.bin", 1100 * MiB}, {"e400.bin", 400 * MiB}, {"e200.bin", 200 * MiB}, {"c.txt", 114}};
// At the edge: replacing mid.bin with a file of its size and small.txt
// beside it makes the largest size exactly 2 GiB - 1 bytes: the largest
// archive that adding first may reach. With one byte more in big.bin it
// removes first from the start.
const std::uint32_t EdgeBig = 0x7FFFFFFFu - (12 + 100 + 50 + 4 * 64) - 2 * (300 * MiB) - 5 - 5 * 64;
const std::vector<LargeEntry> ArchiveAtTheEdge = {
    {"a.txt", 100}, {"big.bin", EdgeBig}, {"mid.bin", 300 * MiB}, {"c.txt", 50}};
const std::vector<LargeEntry> ArchiveBeyondTheEdge = {
    {"a.txt", 100}, {"big.bin", EdgeBig + 1}, {"mid.bin", 300 * MiB}, {"c.txt", 50}};

INSTANTIATE_TEST_SUITE_P(
    Archives, PackAddressSpaceTest,
    testing::Values(AddressSpaceCase{"Replacing600MiBOf1300MiB", Archive1300MiB, "mid.bin", 0},
                    // The stop at the removal of mid.bin, the first step.
                    AddressSpaceCase{"Replacing600MiBOf1300MiBStopped", Archive1300MiB, "mid.bin", 1},
                    AddressSpaceCase{"Replacing200MiBOf1700MiB", Archive1700MiB, "e200.bin", 0},
                    AddressSpaceCase{"Replacing400MiBOf1700MiB", Archive1700MiB, "e400.bin", 0},
                    AddressSpaceCase{"LargestSizeJustBelowTwoGiB", ArchiveAtTheEdge, "mid.bin", 0},
                    AddressSpaceCase{"LargestSizeOfTwoGiB", ArchiveBeyondTheEdge, "mid.bin", 0}),
    [](const testing::TestParamInfo<AddressSpaceCase>& info) { return std::string(info.param.what); });

// Every allocation that fails before the removal ends the call with one
// message and the archive unchanged.
TEST_F(PackTest, AFailedAllocationLeavesTheArchiveUnchanged) {
  SKIP_WITHOUT_FAULT_SWITCH();
  WriteArchive(TwoEntries());
  Files({{"a", "new"}, {"c", "cc"}, {"A", "new"}});
  for (unsigned nth = 1;; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    TestHost run;
    SourceSelection selection;
    selection.items = {{"a", false, 3}, {"c", false, 2}, {"A", false, 3}};
    FaultReset();
    FaultArm(FaultFunction::HeapAlloc, nth, ERROR_NOT_ENOUGH_MEMORY);
    const BOOL result = Plugin().PackToArchive(&run, archive.c_str(), "", 0, source.c_str(),
                                               &SourceSelection::Next, selection.Context());
    const unsigned calls = FaultCalls(FaultFunction::HeapAlloc);
    FaultReset();
    if (calls < nth) {
      EXPECT_EQ(result, TRUE);  // the run made no such allocation: complete
      EXPECT_GT(nth, 3u);
      break;
    }
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(Now(), TwoEntries());
    // The duplicate notice for A may come first.
    ASSERT_FALSE(run.messages.empty());
    const ShownMessage& error = run.messages.back();
    EXPECT_EQ(run.messages.size() - (run.messages.front().style == StyleNotice ? 1 : 0), 1u);
    EXPECT_EQ(error.style, StyleError);
    EXPECT_EQ(error.caption, texts::AddingCaption);
    EXPECT_TRUE(error.text == texts::LowMemory ||
                error.text == texts::NoMemoryForIndexes)
        << error.text;
    EXPECT_EQ(run.endProgressCount, 1u);
    EXPECT_TRUE(OpenableExclusively(archive));
  }
}

// A name comparison that the system cannot make leaves packing unable to tell
// which entry a file replaces: the call ends before anything changes instead
// of storing a second record of the name. Once, or for ever.
TEST_F(PackTest, AFailedNameComparisonLeavesTheArchiveUnchanged) {
  SKIP_WITHOUT_FAULT_SWITCH();
  WriteArchive(TwoEntries());
  Files({{"A", "new"}, {"c", "cc"}});
  for (const unsigned times : {1u, kFaultForever}) {
    SCOPED_TRACE(times == 1 ? "once" : "for ever");
    TestHost run;
    SourceSelection selection;
    selection.items = {{"A", false, 3}, {"c", false, 2}};
    FaultReset();
    FaultArm(FaultFunction::CompareStringA, 1, ERROR_NOT_ENOUGH_MEMORY, times);
    const BOOL result = Plugin().PackToArchive(&run, archive.c_str(), "", 0, source.c_str(),
                                               &SourceSelection::Next, selection.Context());
    const unsigned failed = FaultFailures();
    FaultReset();
    ASSERT_GE(failed, 1u) << "the pack compared no names";
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(Now(), TwoEntries());
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].text, texts::LowMemory);
    EXPECT_EQ(run.messages[0].caption, texts::AddingCaption);
    EXPECT_EQ(run.endProgressCount, 1u);
    EXPECT_TRUE(OpenableExclusively(archive));
  }
}

}  // namespace
}  // namespace packing
