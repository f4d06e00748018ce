// The layout rules as the plug-in and pak check apply them: one table of
// malformed archives, each a valid archive with one field patched by name.
// For every row the plug-in's refusals (at open, or of a change before it
// changes anything) and pak check's faults agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/pack_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/message_texts.h"
#include "tools/reader/archive_check.h"

namespace {

using packing::PackTest;
using pakcli::CheckArchive;
using pakcli::CheckFault;

// a at 12 (4 bytes), b at 16 (4 bytes), the empty e at 20, and the
// directory of three records at 20.
std::string Valid() { return ArchiveBuilder().Add("a", "AAAA").Add("b", "BBBB").Add("e", "").Build(); }

// What the plug-in does with an archive.
enum class Verdict {
  Accepts,         // opens it, and deletes from it and adds to it
  RefusesOpen,     // every operation fails at open with the row's message
  RefusesChanges,  // lists it; refuses to delete or add before changing anything
};

// pak check's kinds by what the plug-in does about them.
const std::set<std::string> OpenKinds = {"no-header", "directory-outside"};
const std::set<std::string> ChangeKinds = {"directory-in-header", "data-outside", "overlap",
                                           "out-of-order"};

struct Malformation {
  const char* what;
  std::function<void(std::string&)> patch;
  Verdict plugin;
  const char* openMessage;  // RefusesOpen: the text shown under "PAK Archive"
  std::set<std::string> kinds;  // pak check's faults
  std::set<std::string> warnings = {};  // pak check's warnings: never a refusal
};

const std::vector<Malformation>& Malformations() {
  static const std::vector<Malformation> rows = {
      {"unpatched", [](std::string&) {}, Verdict::Accepts, nullptr, {}},
      {"11 bytes: no whole header", [](std::string& b) { b.resize(11); }, Verdict::RefusesOpen,
       texts::IsntPakFile, {"no-header"}},
      {"another magic", [](std::string& b) { PatchHeader(b, HeaderField::Magic, 0x5041434Bu); },
       Verdict::RefusesOpen, texts::IsntPakFile, {"no-header"}},
      {"directory one byte past the end",
       [](std::string& b) { PatchHeader(b, HeaderField::DirLength, HeaderValue(b, HeaderField::DirLength) + 1); },
       Verdict::RefusesOpen, texts::CorruptedData, {"directory-outside"}},
      {"directory offset and length wrap around 2^32",
       [](std::string& b) { PatchHeader(b, HeaderField::DirOffset, 0xFFFFFFF0u); },
       Verdict::RefusesOpen, texts::CorruptedData, {"directory-outside"}},
      {"an empty directory inside the header",
       [](std::string& b) {
         PatchHeader(b, HeaderField::DirOffset, 4);
         PatchHeader(b, HeaderField::DirLength, 0);
       },
       Verdict::RefusesChanges, nullptr, {"directory-in-header"}},
      {"b shares a's bytes", [](std::string& b) { PatchRecord(b, 1, RecordField::Offset, 14); },
       Verdict::RefusesChanges, nullptr, {"overlap"}},
      {"b covers a's bytes", [](std::string& b) { PatchRecord(b, 1, RecordField::Offset, 12); },
       Verdict::RefusesChanges, nullptr, {"overlap"}},
      {"a starts in the header", [](std::string& b) { PatchRecord(b, 0, RecordField::Offset, 8); },
       Verdict::RefusesChanges, nullptr, {"overlap"}},
      // e, empty at the directory's start, now starts inside b's data too.
      {"b runs into the directory", [](std::string& b) { PatchRecord(b, 1, RecordField::Size, 5); },
       Verdict::RefusesChanges, nullptr, {"overlap"}, {"empty-inside-data"}},
      {"b's data run past the end of the file",
       [](std::string& b) { PatchRecord(b, 1, RecordField::Size, 500); }, Verdict::RefusesChanges,
       nullptr, {"data-outside"}},
      {"b starts past the end of the file",
       [](std::string& b) { PatchRecord(b, 1, RecordField::Offset, 0x7FFFFFF0u); },
       Verdict::RefusesChanges, nullptr, {"data-outside"}},
      {"b's offset and size wrap around 2^32",
       [](std::string& b) { PatchRecord(b, 1, RecordField::Size, 0xFFFFFFF8u); },
       Verdict::RefusesChanges, nullptr, {"data-outside"}},
      // An empty entry reads nothing and moves nothing, wherever it points.
      {"the empty e starts inside a's data",
       [](std::string& b) { PatchRecord(b, 2, RecordField::Offset, 13); }, Verdict::Accepts,
       nullptr, {}, {"empty-inside-data"}},
      {"the empty e one byte past the end of the file",
       [](std::string& b) { PatchRecord(b, 2, RecordField::Offset, static_cast<std::uint32_t>(b.size() + 1)); },
       Verdict::Accepts, nullptr, {}, {"empty-outside-file"}},
      {"the empty e at 0xFFFFFFFF", [](std::string& b) { PatchRecord(b, 2, RecordField::Offset, 0xFFFFFFFFu); },
       Verdict::Accepts, nullptr, {}, {"empty-outside-file"}},
      {"the empty e at the end of the file",
       [](std::string& b) { PatchRecord(b, 2, RecordField::Offset, static_cast<std::uint32_t>(b.size())); },
       Verdict::Accepts, nullptr, {}},
      // Tolerated, and so warnings of pak check: a partial record is no entry,
      // and an unterminated name is read as its 56 bytes.
      {"a partial last record",
       [](std::string& b) { PatchHeader(b, HeaderField::DirLength, 2 * 64 + 10); }, Verdict::Accepts,
       nullptr, {}, {"partial-record"}},
      {"b's name fills its field",
       [](std::string& b) { PatchRecordName(b, 1, std::string(56, 'n')); }, Verdict::Accepts, nullptr,
       {}, {"unterminated-name"}},
      // Also tolerated: an empty entry where data start, or at offset 0.
      {"the empty e at a's start", [](std::string& b) { PatchRecord(b, 2, RecordField::Offset, 12); },
       Verdict::Accepts, nullptr, {}},
      {"the empty e at offset 0", [](std::string& b) { PatchRecord(b, 2, RecordField::Offset, 0); },
       Verdict::Accepts, nullptr, {}},
      {"the empty e at offset 11", [](std::string& b) { PatchRecord(b, 2, RecordField::Offset, 11); },
       Verdict::Accepts, nullptr, {}},
  };
  return rows;
}

class LayoutRules : public PackTest {
 protected:
  std::set<std::string> CheckKinds() {
    std::set<std::string> kinds;
    for (const CheckFault& fault : CheckArchive(archive).faults) kinds.insert(fault.kind);
    return kinds;
  }
  std::set<std::string> WarningKinds() {
    std::set<std::string> kinds;
    for (const CheckFault& warning : CheckArchive(archive).warnings) kinds.insert(warning.kind);
    return kinds;
  }
  BOOL List() {
    TestListing listing(host);
    return Plugin().ListArchive(&host, archive.c_str(), &listing);
  }
  BOOL DeleteA() {
    Selection selection{{"a"}};
    return Plugin().DeleteFromArchive(&host, archive.c_str(), "", &Selection::Next, selection.Context());
  }
  BOOL AddC() {
    SourceSelection selection = Files({{"c", "c"}});
    return Pack(selection);
  }
  static bool Meets(const std::set<std::string>& kinds, const std::set<std::string>& group) {
    return std::any_of(kinds.begin(), kinds.end(), [&](const std::string& k) { return group.count(k) != 0; });
  }
};

TEST_F(LayoutRules, PakCheckReportsWhatThePluginRefusesAndNothingElse) {
  for (const Malformation& row : Malformations()) {
    SCOPED_TRACE(row.what);
    std::string bytes = Valid();
    row.patch(bytes);
    WriteArchive(bytes);
    const std::set<std::string> kinds = CheckKinds();
    EXPECT_EQ(kinds, row.kinds);
    EXPECT_EQ(WarningKinds(), row.warnings);
    // The agreement itself: a refusal at open comes with a header fault, a
    // refused change with a fault of the removal's rules, and the other way round.
    EXPECT_EQ(Meets(kinds, OpenKinds), row.plugin == Verdict::RefusesOpen);
    EXPECT_EQ(Meets(kinds, ChangeKinds), row.plugin == Verdict::RefusesChanges);
  }
}

TEST_F(LayoutRules, ThePluginRefusesWhatPakCheckReports) {
  for (const Malformation& row : Malformations()) {
    SCOPED_TRACE(row.what);
    std::string bytes = Valid();
    row.patch(bytes);
    const std::string opened = row.plugin == Verdict::RefusesOpen
                                   ? std::string(texts::PakArchive) + "|" + row.openMessage
                                   : std::string();
    for (const char* operation : {"list", "delete", "add"}) {
      SCOPED_TRACE(operation);
      WriteArchive(bytes);
      host.messages.clear();
      host.calls.clear();
      const std::string op = operation;
      const BOOL result = op == "list" ? List() : op == "delete" ? DeleteA() : AddC();
      std::vector<std::string> shown;
      for (const ShownMessage& m : host.messages) shown.push_back(m.caption + "|" + m.text);
      const bool refusedChange = row.plugin == Verdict::RefusesChanges && op != "list";
      if (row.plugin == Verdict::RefusesOpen) {
        EXPECT_EQ(result, FALSE);
        EXPECT_EQ(shown, std::vector<std::string>{opened});
        EXPECT_EQ(Now(), bytes) << "left exactly as it was";
      } else if (refusedChange) {
        EXPECT_EQ(result, FALSE);
        const char* caption = op == "delete" ? texts::DeletingCaption : texts::AddingCaption;
        EXPECT_EQ(shown, std::vector<std::string>{std::string(caption) + "|" + texts::CorruptedData});
        EXPECT_EQ(Now(), bytes) << "left exactly as it was";
      } else {
        EXPECT_EQ(result, TRUE);
        EXPECT_EQ(shown, std::vector<std::string>{});
        if (op != "list") {
          EXPECT_NE(Now(), bytes) << "the change was made";
        }
      }
      EXPECT_TRUE(OpenableExclusively(archive));
    }
  }
}

}  // namespace
