// The removal machinery on archives held in memory: data order, the queue by
// identity, the layout check, the removal's moves and SqueezeDirectory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/layout_rules.h"
#include "modify/removal/removal.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_builder.h"
#include "tests/support/message_texts.h"
#include "tests/support/plugin_api.h"

namespace {

using namespace pak;

// An archive in a byte buffer, seen as an opened archive whose view is the
// buffer; nothing of it is a handle, so nothing is closed at its end.
struct MemoryArchive {
  explicit MemoryArchive(std::string bytes) : bytes(std::move(bytes)) {
    archive.view = reinterpret_cast<BYTE*>(&this->bytes[0]);
    archive.header = ReadPakHeader(archive.view);
    archive.size = this->bytes.size();
  }
  ~MemoryArchive() { archive.view = nullptr; }
  std::string bytes;
  OpenedArchive archive;
};

std::vector<std::uint32_t> Order(const Removal& removal) {
  return std::vector<std::uint32_t>(removal.DataOrder(),
                                    removal.DataOrder() + removal.DataOrderLength());
}

// One prepared removal over a memory archive.
struct Prepared {
  explicit Prepared(MemoryArchive& memory) : memory(memory) {
    EXPECT_TRUE(removal.Prepare(memory.archive, MsgDeletingCaption, MsgNoMemoryForIndexes).GoesOn());
    EXPECT_TRUE(removal.CopyDirectory(memory.archive, 1));
  }
  // True when the user stopped and confirmed.
  bool Remove(TestHost& host, StopRule rule = StopRule::Interrupt) {
    return removal.Remove(memory.archive, &host, 0, rule);
  }
  const PakEntry& Record(std::uint32_t r) const { return removal.Records()[r]; }
  MemoryArchive& memory;
  Removal removal;
};

class RemovalTest : public testing::Test {
 protected:
  void SetUp() override { UsePluginStringTable(); }
};

TEST_F(RemovalTest, DataOrderIsBySignedOffsetWithEmptyRecordsFirstAmongEquals) {
  std::string bytes = HeaderBytes(12, 6 * 64);
  bytes += RecordBytes("r0", 500, 4);
  bytes += RecordBytes("r1", 0x80000000u, 0);  // negative as a signed offset: first
  bytes += RecordBytes("r2", 500, 0);           // empty, at r0's offset: in front of r0
  bytes += RecordBytes("r3", 12, 0);            // at the directory's offset
  bytes += RecordBytes("r4", 500, 0);           // equal to r2: directory order
  bytes += RecordBytes("r5", 400, 1);
  MemoryArchive memory(bytes);
  Removal removal;
  const Outcome prepared = removal.Prepare(memory.archive, MsgDeletingCaption, MsgNoMemoryForIndexes);
  EXPECT_FALSE(prepared.GoesOn()) << "r0 and r5 lie outside the file";
  EXPECT_EQ(prepared.Text(), MsgCorruptedData);
  EXPECT_EQ(Order(removal), (std::vector<std::uint32_t>{1, 3, 5, 2, 4, 0}));
}

TEST_F(RemovalTest, OldDirectoryFollowsEveryRecordOfItsOffset) {
  // The directory first, at 12; an empty record e at 12 too, a behind the directory.
  std::string bytes = ArchiveBuilder().DirectoryFirst().Add("e", "").Add("a", "aaaa").Build();
  PatchRecord(bytes, 0, RecordField::Offset, 12);
  MemoryArchive memory(bytes);
  Prepared p(memory);
  TestHost host;
  ASSERT_FALSE(p.Remove(host)) << "completed";
  EXPECT_EQ(Order(p.removal), (std::vector<std::uint32_t>{0, 2, 1}));
  EXPECT_EQ(p.Record(2).name[0], 1);
  EXPECT_EQ(p.Record(2).offset.get(), 12u);
  EXPECT_EQ(p.Record(2).size.get(), 2u * 64);
  EXPECT_EQ(p.Record(1).offset.get(), 12u) << "a moved down over the old directory";
  EXPECT_EQ(p.removal.DataEnd(), 16u);
  EXPECT_TRUE(host.steps.empty()) << "the old directory is never a step";
}

TEST_F(RemovalTest, RecordIsQueuedOnceByItsIdentity) {
  MemoryArchive memory(ArchiveBuilder().Add("e1", "").Add("e2", "").Add("d", "x").Build());
  Prepared p(memory);
  EXPECT_TRUE(p.removal.Queue(0));
  EXPECT_TRUE(p.removal.Queue(1)) << "another record at the same offset";
  EXPECT_FALSE(p.removal.Queue(0)) << "already queued";
  EXPECT_FALSE(p.removal.Queue(3)) << "the old-directory record is not the caller's";
  EXPECT_EQ(p.removal.QueuedCount(), 2u);
}

// Layouts beyond what a small file on disk can show: file sizes and offsets
// from 2 GiB up, checked on the records alone.
TEST_F(RemovalTest, LayoutCheckFollowsTheFileOrderOfTheData) {
  const std::uint64_t big = 0xC0000000ull;
  const struct {
    const char* what;
    std::uint32_t aOffset, aSize, dirOffset;
    std::uint64_t fileSize;
    bool allowed;
  } cases[] = {
      {"ordinary layout", 12, 10, 22, 22 + 64, true},
      {"directory at 2 GiB sorts in front of the data", 12, 10, 0x80000000u, big, false},
      {"data at 2 GiB sorts in front of the directory", 0x80000000u, 10, 22, big, false},
      {"data and directory both from 2 GiB up, in file order", 0x80000000u, 10, 0x8000000Au, big, true},
      {"an empty record beyond the end of the file", 0x7FFFFFFFu, 0, 22, 22 + 64, true},
      {"an empty record at 2 GiB sorts in front of the directory", 0x80000000u, 0, 22, 22 + 64, true},
      {"an empty record at offset 0", 0, 0, 22, 22 + 64, true},
      {"an empty record at the end of the file", 22 + 64, 0, 22, 22 + 64, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = HeaderBytes(c.dirOffset, 64) + RecordBytes("a", c.aOffset, c.aSize);
    const PakEntry* record = reinterpret_cast<const PakEntry*>(bytes.data() + 12);
    const std::uint32_t order[] = {0};
    EXPECT_EQ(LayoutAllowsRemoval(order, 1, record, PakHeader{PakMagic, c.dirOffset, 64}, c.fileSize),
              c.allowed);
  }
}

// a at 12 (100 bytes), b at 112 (100), c at 212 (50), directory at 262.
std::string ThreeEntries() {
  return ArchiveBuilder()
      .Add("a", std::string(100, 'a'))
      .Add("b", std::string(100, 'b'))
      .Add("c", std::string(50, 'c'))
      .Build();
}

TEST_F(RemovalTest, RemoveMovesEachRunOnceAndReportsTheCompactedEnd) {
  // a at 12 (100), b at 112 (100), c at 212 (50), directory at 262.
  const std::string original = ThreeEntries();
  const struct {
    const char* what;
    std::vector<std::uint32_t> queue;
    std::uint32_t dataEnd;
    std::vector<std::uint32_t> offsets;  // of a, b, c afterwards
  } cases[] = {
      {"nothing but the old directory", {}, 262, {12, 112, 212}},
      {"a: b and c move as one run", {0}, 162, {12, 12, 112}},
      {"b", {1}, 162, {12, 112, 112}},
      {"c: nothing moves", {2}, 212, {12, 112, 212}},
      {"a and c", {0, 2}, 112, {12, 12, 212}},
      {"all", {0, 1, 2}, 12, {12, 112, 212}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryArchive memory(original);
    Prepared p(memory);
    for (std::uint32_t r : c.queue) p.removal.Queue(r);
    EXPECT_EQ(p.removal.PredictedDataEnd(), c.dataEnd) << "known before the removal";
    EXPECT_EQ(p.removal.KeptDirectoryLength(), 64 * (3 - c.queue.size()));
    TestHost host;
    ASSERT_FALSE(p.Remove(host)) << "completed";
    EXPECT_EQ(p.removal.DataEnd(), c.dataEnd);
    for (std::uint32_t r = 0; r < 3; ++r) {
      EXPECT_EQ(p.Record(r).offset.get(), c.offsets[r]) << "record " << r;
      if (!p.removal.IsRemoved(r)) {
        const std::string expected(r == 2 ? 50 : 100, "abc"[r]);
        EXPECT_EQ(memory.bytes.substr(c.offsets[r], expected.size()), expected) << "record " << r;
      }
    }
    EXPECT_EQ(host.steps.size(), c.queue.size()) << "the old directory is never a step";
    EXPECT_EQ(p.removal.SqueezeDirectory(), 64 * (3 - c.queue.size()));
  }
}

// An empty record holds no bytes: it never widens a run, and a kept one
// keeps its place among the data. a at 12 (100), b at 112 (100), c at 212
// (50), the empty z, and the directory of four records at 262, to 518.
TEST_F(RemovalTest, EmptyRecordKeepsItsPlaceAmongTheDataWhateverItsOffset) {
  const struct {
    const char* what;
    std::uint32_t zOffset;
    std::vector<std::uint32_t> queue;
    std::uint32_t dataEnd;
    std::uint32_t zAfter;  // z's offset afterwards
  } cases[] = {
      {"in the header, in front of every removal: unchanged", 0, {0}, 162, 0},
      {"inside a, which is removed: where a's place ends", 50, {0}, 162, 12},
      {"at b's start: moves with b", 112, {0}, 162, 12},
      {"inside b: moves with b", 150, {0}, 162, 50},
      {"inside the old directory: where its place ends", 300, {0}, 162, 162},
      {"at the end of the file: where the data end", 518, {0}, 162, 162},
      {"past the end: where the data end", 1000, {0}, 162, 162},
      {"at 0xFFFFFFFF, first in data order: where the data end", 0xFFFFFFFFu, {0}, 162, 162},
      {"past the end, c removed", 1000, {2}, 212, 212},
      {"past the end and removed itself: nothing more moves", 1000, {3}, 262, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = ArchiveBuilder()
                            .Add("a", std::string(100, 'a'))
                            .Add("b", std::string(100, 'b'))
                            .Add("c", std::string(50, 'c'))
                            .Add("z", "")
                            .Build();
    PatchRecord(bytes, 3, RecordField::Offset, c.zOffset);
    MemoryArchive memory(bytes);
    Prepared p(memory);
    for (std::uint32_t r : c.queue) p.removal.Queue(r);
    EXPECT_EQ(p.removal.PredictedDataEnd(), c.dataEnd) << "known before the removal";
    TestHost host;
    ASSERT_FALSE(p.Remove(host)) << "completed";
    EXPECT_EQ(p.removal.DataEnd(), c.dataEnd);
    EXPECT_EQ(p.Record(3).offset.get(), c.zAfter);
    for (std::uint32_t r = 0; r < 3; ++r) {
      if (p.removal.IsRemoved(r)) continue;
      const std::string expected(r == 2 ? 50 : 100, "abc"[r]);
      EXPECT_EQ(memory.bytes.substr(p.Record(r).offset.get(), expected.size()), expected) << "record " << r;
    }
  }
}

TEST_F(RemovalTest, InterruptedRemovalSetsTheEndOfWhatWasCompacted) {
  MemoryArchive memory(ThreeEntries());
  Prepared p(memory);
  p.removal.Queue(0);
  p.removal.Queue(2);
  TestHost host;
  host.stopAtStep = 1;
  ASSERT_TRUE(p.Remove(host)) << "interrupted";
  EXPECT_EQ(p.removal.DataEnd(), 112u) << "b moved down to 12";
  EXPECT_TRUE(p.removal.IsRemoved(0)) << "a removed";
  EXPECT_FALSE(p.removal.IsRemoved(2)) << "c not reached";
  EXPECT_FALSE(p.removal.IsRemoved(3)) << "the old directory not reached";
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, texts::ConfirmActionCaption);
}

// Packing's rule: a stop is remembered without a question and the removal
// completes; a stop at the last record counts too.
TEST_F(RemovalTest, StopThatFinishesTheRemovalAsksNothingAndRemovesEverything) {
  MemoryArchive memory(ThreeEntries());
  Prepared p(memory);
  p.removal.Queue(0);
  p.removal.Queue(1);
  TestHost host;
  host.stopAtSteps = {1, 2};
  ASSERT_TRUE(p.Remove(host, StopRule::Finish)) << "completed after a stop";
  EXPECT_TRUE(host.messages.empty()) << "nothing asked";
  EXPECT_TRUE(p.removal.IsRemoved(0) && p.removal.IsRemoved(1) && p.removal.IsRemoved(3));
  EXPECT_EQ(p.removal.DataEnd(), 62u) << "c moved down to 12";
  EXPECT_EQ(memory.bytes.substr(12, 50), std::string(50, 'c'));

  // The directory first: b is the last record removed.
  MemoryArchive first(ArchiveBuilder().DirectoryFirst().Add("a", "aa").Add("b", "b").Build());
  Prepared q(first);
  q.removal.Queue(1);
  TestHost last;
  last.stopAtStep = 1;
  EXPECT_TRUE(q.Remove(last, StopRule::Finish)) << "a stop at the last record";
  EXPECT_TRUE(last.messages.empty());

  MemoryArchive again(ArchiveBuilder().Add("a", "aa").Add("b", "b").Build());
  Prepared r(again);
  r.removal.Queue(0);
  TestHost none;
  EXPECT_FALSE(r.Remove(none, StopRule::Finish)) << "completed without a stop";
}

// The end that the removal predicts, in layouts where the old directory is
// not the last area: data behind it, and an empty record at the file's end.
TEST_F(RemovalTest, PredictedEndIsTheEndTheRemovalReaches) {
  // An empty record z at the very end, behind 9 unreferenced bytes.
  ArchiveBuilder builder;
  std::string emptyAtEnd = builder.Add("a", "aaaa").Add("b", "bb").Add("z", "").Trailing(9).Build();
  PatchRecord(emptyAtEnd, 2, RecordField::Offset, static_cast<std::uint32_t>(emptyAtEnd.size()));
  const struct {
    const char* what;
    std::string archive;
    std::vector<std::uint32_t> queue;
  } cases[] = {
      {"directory first, nothing queued",
       ArchiveBuilder().DirectoryFirst().Add("a", "aaaa").Add("b", "bb").Build(), {}},
      {"directory first, a queued",
       ArchiveBuilder().DirectoryFirst().Add("a", "aaaa").Add("b", "bb").Build(), {0}},
      {"directory first, b queued",
       ArchiveBuilder().DirectoryFirst().Add("a", "aaaa").Add("b", "bb").Build(), {1}},
      {"an empty record at the end, a queued", emptyAtEnd, {0}},
      {"an empty record at the end, nothing queued", emptyAtEnd, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryArchive memory(c.archive);
    Prepared p(memory);
    for (std::uint32_t r : c.queue) p.removal.Queue(r);
    const std::uint64_t predicted = p.removal.PredictedDataEnd();
    TestHost host;
    ASSERT_FALSE(p.Remove(host)) << "completed";
    EXPECT_EQ(predicted, p.removal.DataEnd());
  }
}

TEST_F(RemovalTest, PartialDirectoryRecordIsNoEntryAndGoesWithTheOldDirectory) {
  std::string bytes = ArchiveBuilder().Add("a", "aa").Add("b", "b").Build();
  bytes += "PARTIAL";
  PatchHeader(bytes, HeaderField::DirLength, 2 * 64 + 7);
  MemoryArchive memory(bytes);
  Prepared p(memory);
  EXPECT_EQ(p.removal.RecordCount(), 2u);
  TestHost host;
  ASSERT_FALSE(p.Remove(host)) << "completed";
  EXPECT_EQ(p.Record(2).size.get(), 2u * 64 + 7) << "its bytes go with the old directory";
  EXPECT_EQ(p.removal.DataEnd(), 15u);
  EXPECT_EQ(p.removal.SqueezeDirectory(), 2u * 64);
}

}  // namespace
