// The change record: its bytes read back as written, every malformed record
// refused with a reason, and what it says about each entry at each point of
// a removal, held against the layout of a small archive.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/archive_builder.h"
#include "tools/reader/change_record.h"
#include "tools/reader/change_verdicts.h"

namespace {

using pakcli::ChangeKind;
using pakcli::ChangePhase;
using pakcli::ChangeRecord;
using pakcli::EntryState;

// a at 12, b at 112, c at 212, d at 312 (100 bytes each), the directory of
// four records at 412; the change removes b and d.
ChangeRecord SmallDelete() {
  const std::string archive = ArchiveBuilder()
                                  .AddFilled("a", 100, 'a')
                                  .AddFilled("b", 100, 'b')
                                  .AddFilled("c", 100, 'c')
                                  .AddFilled("d", 100, 'd')
                                  .Build();
  ChangeRecord record;
  record.kind = ChangeKind::Delete;
  record.started = 1700000000;
  record.process = 4242;
  record.boot = "boot-1";
  record.archive = pakcli::FileIdentity{archive.size(), 5, 7, 9, 11};
  record.header = pak::ReadPakHeader(reinterpret_cast<const BYTE*>(archive.data()));
  record.directory.resize(4);
  std::memcpy(record.directory.data(), archive.data() + record.header.dirOffset, 4 * sizeof(pak::PakEntry));
  record.removed = {3, 1};
  record.replacedBy = {0, 0};
  return record;
}

TEST(ChangeRecordBytes, ReadBackAsWritten) {
  ChangeRecord record = SmallDelete();
  record.kind = ChangeKind::Add;
  record.replacedBy = {1, 0};
  record.added = {"b", "d"};
  record.progress = pakcli::ChangeProgress{ChangePhase::Removing, 2, true, 1, true};
  const std::string bytes = pakcli::EncodeChangeRecord(record);
  EXPECT_EQ(bytes.size(), pakcli::ProgressBlockOffset(record) + 24);
  ChangeRecord read;
  std::string error;
  ASSERT_TRUE(pakcli::DecodeChangeRecord(bytes, &read, &error)) << error;
  EXPECT_EQ(read.kind, ChangeKind::Add);
  EXPECT_EQ(read.started, record.started);
  EXPECT_EQ(read.process, record.process);
  EXPECT_EQ(read.boot, record.boot);
  EXPECT_EQ(read.archive.size, record.archive.size);
  EXPECT_EQ(read.archive.file, record.archive.file);
  EXPECT_EQ(read.archive.born, record.archive.born);
  EXPECT_EQ(read.header.dirOffset, 412u);
  ASSERT_EQ(read.directory.size(), 4u);
  EXPECT_EQ(std::memcmp(read.directory.data(), record.directory.data(), 4 * 64), 0);
  EXPECT_EQ(read.removed, record.removed);
  EXPECT_EQ(read.replacedBy, record.replacedBy);
  EXPECT_EQ(read.added, record.added);
  EXPECT_EQ(read.progress.phase, ChangePhase::Removing);
  EXPECT_EQ(read.progress.position, 2u);
  EXPECT_TRUE(read.progress.moving);
  EXPECT_EQ(read.progress.copiedFiles, 1u);
  EXPECT_TRUE(read.progress.salvaged);
}

// The CRC-32 the record uses, to patch a field behind the checksum.
std::uint32_t Crc(const std::string& bytes, std::size_t from, std::size_t to) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < to; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Patches the u32 at `at` and makes the checksum fit again, so that only
// the field's own check can refuse it.
void PatchSealed(std::string& bytes, std::size_t at, std::uint32_t value) {
  pak::StoreU32(&bytes[at], value);
  const std::uint32_t length = pak::LoadU32(&bytes[8]);
  pak::StoreU32(&bytes[12], Crc(bytes, 16, length));
}

TEST(ChangeRecordBytes, RefusesEveryMalformedRecord) {
  const ChangeRecord record = SmallDelete();
  const std::string valid = pakcli::EncodeChangeRecord(record);
  // The directory: offset, size, name length and name of each record.
  const std::size_t directory = 100 + record.boot.size();
  std::size_t removals = directory;  // the first removed record number
  for (const pak::PakEntry& entry : record.directory) removals += 9 + pak::EntryNameLength(entry);
  // The first record's name length, past its field.
  const auto nameTooLong = [=](std::string& b) {
    b[directory + 8] = 57;
    pak::StoreU32(&b[12], Crc(b, 16, pak::LoadU32(&b[8])));
  };
  const struct {
    const char* what;
    std::function<void(std::string&)> patch;
  } rows[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"cut inside the fixed part", [](std::string& b) { b.resize(50); }},
      {"cut inside the directory", [](std::string& b) { b.resize(200); }},
      {"one byte more", [](std::string& b) { b += 'x'; }},
      {"another magic", [](std::string& b) { b[0] = 'Q'; }},
      {"a byte of the directory changed", [](std::string& b) { b[100] ^= 1; }},
      {"length beyond the file", [](std::string& b) { pak::StoreU32(&b[8], 0xFFFFFFF0u); }},
      {"unknown kind", [](std::string& b) { PatchSealed(b, 16, 3); }},
      {"record count not the header's", [](std::string& b) { PatchSealed(b, 84, 5); }},
      {"record count beyond the bytes", [](std::string& b) { PatchSealed(b, 84, 0x08000000u); }},
      {"removal count beyond the bytes", [](std::string& b) { PatchSealed(b, 88, 0x7FFFFFFFu); }},
      {"boot identity too long", [](std::string& b) { PatchSealed(b, 96, 65); }},
      {"a removed record beyond the directory", [=](std::string& b) { PatchSealed(b, removals, 4); }},
      {"a name longer than its field", nameTooLong},
      {"progress damaged", [](std::string& b) { b[b.size() - 20] ^= 1; }},
  };
  ChangeRecord read;
  std::string error;
  ASSERT_TRUE(pakcli::DecodeChangeRecord(valid, &read, &error)) << "the control: " << error;
  for (const auto& row : rows) {
    std::string bytes = valid;
    row.patch(bytes);
    error.clear();
    EXPECT_FALSE(pakcli::DecodeChangeRecord(bytes, &read, &error)) << row.what;
    EXPECT_FALSE(error.empty()) << row.what;
  }
}

// What the record says of a, b, c and d: the state, and the offset when intact.
struct Expected {
  EntryState state;
  std::uint32_t offset;
};

TEST(ChangeVerdicts, FollowTheRemovalRunByRun) {
  constexpr EntryState I = EntryState::Intact, R = EntryState::AtRisk, X = EntryState::Removed;
  // The removals in data order: b, d, the old directory; the run behind b
  // is c, behind d and the old directory nothing.
  const struct {
    const char* what;
    ChangePhase phase;
    std::uint32_t position;
    bool moving;
    bool restarted;
    Expected a, b, c, d;
  } rows[] = {
      {"nothing moved yet", ChangePhase::Prepared, 0, false, false, {I, 12}, {I, 112}, {I, 212}, {I, 312}},
      {"copying behind the end", ChangePhase::Copying, 0, false, false, {I, 12}, {I, 112}, {I, 212}, {I, 312}},
      {"before b's text", ChangePhase::Removing, 0, false, false, {I, 12}, {I, 112}, {I, 212}, {I, 312}},
      {"c moving over b", ChangePhase::Removing, 0, true, false, {I, 12}, {X, 0}, {R, 0}, {I, 312}},
      {"c moved, d not reached", ChangePhase::Removing, 1, false, false, {I, 12}, {X, 0}, {I, 112}, {I, 312}},
      {"d removed", ChangePhase::Removing, 1, true, false, {I, 12}, {X, 0}, {I, 112}, {X, 0}},
      {"the old directory's empty run", ChangePhase::Removing, 2, true, false, {I, 12}, {X, 0}, {I, 112}, {X, 0}},
      {"past every removal", ChangePhase::Removing, 3, false, false, {I, 12}, {X, 0}, {I, 112}, {X, 0}},
      {"unforeseen at the first", ChangePhase::Uncertain, 0, false, false, {R, 0}, {R, 0}, {R, 0}, {R, 0}},
      {"unforeseen after b's run was confirmed", ChangePhase::Uncertain, 1, false, false, {I, 12}, {X, 0}, {I, 112}, {R, 0}},
      {"restarted during the removal", ChangePhase::Removing, 1, false, true, {I, 12}, {R, 0}, {R, 0}, {R, 0}},
      {"restarted before anything moved", ChangePhase::Prepared, 0, false, true, {I, 12}, {R, 0}, {R, 0}, {R, 0}},
  };
  for (const auto& row : rows) {
    ChangeRecord record = SmallDelete();
    record.progress.phase = row.phase;
    record.progress.position = row.position;
    record.progress.moving = row.moving;
    const pakcli::ChangeVerdicts verdicts = pakcli::JudgeChange(record, row.restarted, 480);
    ASSERT_EQ(verdicts.entries.size(), 4u) << row.what;
    const Expected* expected[] = {&row.a, &row.b, &row.c, &row.d};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(verdicts.entries[i].state, expected[i]->state) << row.what << ", entry " << i;
      if (expected[i]->state == I) {
        EXPECT_EQ(verdicts.entries[i].offset, expected[i]->offset) << row.what << ", entry " << i;
      }
    }
  }
}

TEST(ChangeVerdicts, WholeArchiveIsJudgedByItsHeader) {
  ChangeRecord record = SmallDelete();
  record.progress.phase = ChangePhase::Whole;
  EXPECT_TRUE(pakcli::JudgeChange(record, false, 480).wholeByHeader);
  // After a restart even a whole archive may not have reached the disk.
  EXPECT_FALSE(pakcli::JudgeChange(record, true, 480).wholeByHeader);
}

TEST(ChangeVerdicts, AnAddStoppedWhileCopyingKeepsTheEntriesOfFilesNotCopied) {
  // b is replaced by the first added file, d by the second; the copy
  // stopped behind the first, so d stays and moves with c.
  ChangeRecord record = SmallDelete();
  record.kind = ChangeKind::Add;
  record.replacedBy = {1, 0};
  record.added = {"b", "d"};
  record.progress = pakcli::ChangeProgress{ChangePhase::Removing, 1, false, 1, false};
  const pakcli::ChangeVerdicts verdicts = pakcli::JudgeChange(record, false, 480);
  EXPECT_EQ(verdicts.entries[1].state, EntryState::Removed);
  EXPECT_EQ(verdicts.entries[2].offset, 112u);
  EXPECT_EQ(verdicts.entries[3].state, EntryState::Intact);
  EXPECT_EQ(verdicts.entries[3].offset, 212u);
}

TEST(ChangeVerdicts, AnIntactPlaceOutsideTheFileIsAtRisk) {
  ChangeRecord record = SmallDelete();
  // The file ends at 300, inside c; d, not yet removed, lies behind it.
  const pakcli::ChangeVerdicts verdicts = pakcli::JudgeChange(record, false, 300);
  EXPECT_EQ(verdicts.entries[1].state, EntryState::Intact);
  EXPECT_EQ(verdicts.entries[2].state, EntryState::AtRisk);
  EXPECT_EQ(verdicts.entries[3].state, EntryState::AtRisk);
}

}  // namespace
