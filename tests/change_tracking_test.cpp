// The change record held against the plug-in itself: a delete and a
// replacing add run through the console host with their record, and at
// every progress event, before the host answers and after, each entry that
// the record on disk calls intact must hold its bytes where the record
// says. So the record is right for the whole time between two events, when
// a kill may come. Behind the last event the plug-in still writes (the new
// data moved down, the new directory, the header): without a record, those
// writes must leave alone every byte that the header of the last event
// names, since a kill among them would find that header. Natively only: the
// check reads the archive while the plug-in holds it, which Windows refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostlib/path_forms.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/plugin_api.h"
#include "tools/commands/in_place_record.h"
#include "tools/host/console_host.h"
#include "tools/host/selections.h"
#include "tools/plan/change_plan.h"
#include "tools/reader/cut_off_change.h"

namespace {

using pakcli::ChangeKind;

// A console host that checks the record against the archive around every
// progress event.
class CheckingHost : public pakcli::ConsoleHost {
 public:
  CheckingHost(const std::string& archive, const std::vector<std::string>& data)
      : ConsoleHost(Quiet()), archive_(archive), record_(pakcli::ChangeRecordPath(archive)), data_(data) {}

  unsigned checks = 0;    // moments at which a record stood beside the archive
  unsigned atRisk = 0;    // the most entries it called at risk at once

  // After the call, before its record goes: what the plug-in wrote behind
  // its last event must keep the archive readable as the record (or, with
  // none, the header of that event) says.
  void VerifyLastWrites() {
    const std::string then = lastEvent_;
    const bool recorded = recordAtLastEvent_;
    Verify();
    if (recorded) return;
    const std::string now = ReadFileBytes(archive_);
    ASSERT_GE(then.size(), pak::PakHeaderSize);
    const pak::PakHeader header = pak::ReadPakHeader(reinterpret_cast<const BYTE*>(then.data()));
    // The areas that header names: its directory and the data of each record.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> areas{{header.dirOffset, header.dirLength}};
    for (std::uint32_t r = 0; r < pak::EntryCount(header); ++r) {
      const std::uint64_t at = std::uint64_t{header.dirOffset} + r * pak::PakEntrySize;
      ASSERT_LE(at + pak::PakEntrySize, then.size());
      areas.emplace_back(pak::LoadU32(then.data() + at + 56), pak::LoadU32(then.data() + at + 60));
    }
    for (const auto& area : areas) {
      ASSERT_LE(area.first + area.second, then.size());
      // The file is cut only behind the new header, so bytes cut off were
      // not overwritten while the old header stood.
      const std::uint64_t end = std::min<std::uint64_t>(area.first + area.second, now.size());
      const bool kept = area.first >= end ||
                        then.compare(area.first, end - area.first, now, area.first, end - area.first) == 0;
      EXPECT_TRUE(kept) << "with no record, the call's last writes went over bytes at " << area.first
                        << " that the header before them names";
    }
  }

 protected:
  void OnSetProgressTotal(double total) override {
    Verify();
    ConsoleHost::OnSetProgressTotal(total);
    Verify();
  }
  void OnSetProgressText(const char* text) override {
    Verify();
    ConsoleHost::OnSetProgressText(text);
    Verify();
  }
  int OnStepProgress(DWORD amount) override {
    Verify();
    const int answer = ConsoleHost::OnStepProgress(amount);
    Verify();
    return answer;
  }

 private:
  static pakcli::HostOptions Quiet() {
    pakcli::HostOptions options;
    options.quiet = true;
    return options;
  }

  void Verify() {
    std::string bytes, error;
    lastEvent_ = ReadFileBytes(archive_);
    recordAtLastEvent_ = FileExists(record_);
    if (!recordAtLastEvent_ || !pakcli::ReadWholeFile(record_, 1 << 26, &bytes, &error)) return;
    pakcli::ChangeRecord record;
    ASSERT_TRUE(pakcli::DecodeChangeRecord(bytes, &record, &error)) << error;
    const std::string archive = ReadFileBytes(archive_);
    const pakcli::ChangeVerdicts verdicts = pakcli::JudgeChange(record, false, archive.size());
    ++checks;
    if (verdicts.wholeByHeader) return;
    unsigned risky = 0;
    for (const pakcli::EntryVerdict& verdict : verdicts.entries) {
      if (verdict.state == pakcli::EntryState::AtRisk) ++risky;
      if (verdict.state != pakcli::EntryState::Intact) continue;
      const std::string& want = data_.at(verdict.record);
      ASSERT_LE(std::uint64_t{verdict.offset} + want.size(), archive.size()) << "entry " << verdict.record;
      EXPECT_EQ(archive.compare(verdict.offset, want.size(), want), 0)
          << "entry " << verdict.record << " called intact at " << verdict.offset << " holds other bytes";
    }
    if (risky > atRisk) atRisk = risky;
  }

  std::string archive_;
  std::string record_;
  const std::vector<std::string>& data_;
  std::string lastEvent_;            // the archive's bytes at the last check
  bool recordAtLastEvent_ = false;
};

// Bytes of their own for each entry: its number, then a letter.
std::string EntryData(std::size_t index, std::size_t size) {
  std::string data(size, static_cast<char>('a' + index % 26));
  for (std::size_t i = 0; i < size && i < 4; ++i) data[i] = static_cast<char>('0' + (index >> (i * 4)) % 10);
  return data;
}

struct Layout {
  const char* what;
  bool directoryFirst;
  std::vector<std::size_t> sizes;    // the entries e0, e1, ... in data order
  std::vector<std::size_t> gaps;     // bytes in front of each (0 when shorter)
  std::vector<std::size_t> removed;  // the entries deleted or replaced
  unsigned mostAtRisk;               // the longest run of kept entries that moves at once
};

const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      {"runs between spread entries", false, {300, 500, 200, 800, 100, 600, 400, 700}, {}, {1, 4, 6}, 2},
      {"the first entry, so that all others move", false, {300, 500, 200, 800, 100}, {}, {0}, 4},
      {"the last entry: nothing moves but the directory", false, {300, 500, 200}, {}, {2}, 0},
      {"the directory in front of the data", true, {300, 500, 200, 800, 100}, {}, {3}, 3},
      {"gaps and empty entries", false, {300, 0, 500, 0, 200, 800}, {0, 40, 0, 0, 17, 5}, {2}, 3},
  };
  return layouts;
}

ArchiveBuilder Build(const Layout& layout, std::vector<std::string>* data) {
  ArchiveBuilder builder;
  if (layout.directoryFirst) builder.DirectoryFirst();
  for (std::size_t i = 0; i < layout.sizes.size(); ++i) {
    if (i < layout.gaps.size() && layout.gaps[i] != 0) builder.Gap(static_cast<std::uint32_t>(layout.gaps[i]));
    data->push_back(EntryData(i, layout.sizes[i]));
    builder.Add("e" + std::to_string(i), data->back());
  }
  return builder;
}

TEST(ChangeTracking, TheRecordHoldsAtEveryMomentOfADelete) {
#ifdef _WIN32
  GTEST_SKIP() << "reads the archive while the plug-in holds it";
#endif
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.what);
    TempDir dir;
    const std::string archive = dir.Path("a.pak");
    std::vector<std::string> data;
    WriteFileBytes(archive, Build(layout, &data).Build());
    CheckingHost host(archive, data);
    std::vector<pakcli::ArchiveItem> items;
    for (std::size_t r : layout.removed)
      items.push_back(pakcli::ArchiveItem{"", "e" + std::to_string(r), false, double(layout.sizes[r])});
    pakcli::InPlaceRecord record(host, archive, "a.pak");
    ASSERT_TRUE(record.ReadArchive());
    ASSERT_TRUE(record.Before(ChangeKind::Delete, pakcli::PlanDeletion(record.records(), items)));
    pakcli::ArchiveSelection selection(items);
    EXPECT_EQ(Plugin().DeleteFromArchive(&host, HostPath(archive).c_str(), "\\", &pakcli::ArchiveSelection::Next,
                                         selection.Context()),
              TRUE);
    host.VerifyLastWrites();
    record.After();
    EXPECT_FALSE(FileExists(pakcli::ChangeRecordPath(archive))) << "the record stays after the call";
    EXPECT_GT(host.checks, 0u) << "no record was written";
    EXPECT_LE(host.atRisk, layout.mostAtRisk);
  }
}

TEST(ChangeTracking, TheRecordHoldsAtEveryMomentOfAnAdd) {
#ifdef _WIN32
  GTEST_SKIP() << "reads the archive while the plug-in holds it";
#endif
  // An add that replaces the layout's removed entries, and one of a new file
  // alone, which moves only what lies behind the old directory.
  for (const bool replacing : {true, false})
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(std::string(layout.what) + (replacing ? ", replaced" : ", a new file added"));
    const unsigned mostAtRisk =
        replacing ? layout.mostAtRisk : layout.directoryFirst ? unsigned(layout.sizes.size()) : 0u;
    TempDir dir;
    const std::string archive = dir.Path("a.pak");
    std::vector<std::string> data;
    WriteFileBytes(archive, Build(layout, &data).Build());
    // New bytes for the replaced entries, and one file that replaces nothing.
    pakcli::SourceGroup group;
    group.directory = HostPath(dir.Path("src"));
    std::filesystem::create_directories(dir.path() / "src");
    const std::vector<std::size_t> files = replacing ? layout.removed : std::vector<std::size_t>{};
    for (std::size_t r : files) {
      const std::string name = "e" + std::to_string(r);
      WriteFileBytes(dir.Path("src/" + name), std::string(123 + r, 'N'));
      group.items.push_back(pakcli::SourceItem{name, false, double(123 + r), name});
    }
    WriteFileBytes(dir.Path("src/new"), "new bytes");
    group.items.push_back(pakcli::SourceItem{"new", false, 9.0, "new"});
    CheckingHost host(archive, data);
    pakcli::InPlaceRecord record(host, archive, "a.pak");
    ASSERT_TRUE(record.ReadArchive());
    ASSERT_TRUE(record.Before(ChangeKind::Add, pakcli::PlanAdd(record.records(), group, "")));
    pakcli::SourceGroupSelection selection(group);
    EXPECT_EQ(Plugin().PackToArchive(&host, HostPath(archive).c_str(), "", 0, group.directory.c_str(),
                                     &pakcli::SourceGroupSelection::Next, selection.Context()),
              TRUE);
    host.VerifyLastWrites();
    record.After();
    EXPECT_FALSE(FileExists(pakcli::ChangeRecordPath(archive)));
    EXPECT_GT(host.checks, 0u) << "no record was written";
    EXPECT_LE(host.atRisk, mostAtRisk);
  }
}

}  // namespace
