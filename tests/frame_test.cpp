// What every entry point shares: the module entry, the exports, and the
// frame's results for archives that cannot be opened or are empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/exports.h"
#include "hostapi/load_message.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/message_texts.h"
#include "tests/support/plugin_api.h"

namespace {

// Exercises the plug-in from the host's side: calls go to DllMain, to an exported address found by
// ordinal, or through the table from Plugin(), with a TestHost standing in for the host. Outcomes
// are judged by the BOOL results, by what the host and its listing recorded, and by the bytes left
// on disk. Archives live in a TempDir local to the test. Selections keep a read position, so each
// enumerating operation gets its own. DllMain writes the global pak::ModuleInstance, so that test
// must put the old value back.
TEST(DllMain, RecordsTheInstanceOnProcessAttachOnly) {
  HINSTANCE saved = pak::ModuleInstance;
  // The handle is only stored and compared, never used to reach a module, so an arbitrary non-null
  // number will do.
  HINSTANCE marker = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x1230000));
  for (DWORD reason : {DLL_PROCESS_DETACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH}) {
    EXPECT_EQ(DllMain(marker, reason, nullptr), TRUE) << reason;
    EXPECT_EQ(pak::ModuleInstance, saved) << reason;
  }
  EXPECT_EQ(DllMain(marker, DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_EQ(pak::ModuleInstance, marker);
  // The checks above are EXPECT, not ASSERT, so a failing one still reaches this restore and later
  // tests in the process see the real instance.
  pak::ModuleInstance = saved;
}

TEST(Exports, AreReachableByOrdinalAndName) {
  if (PluginExportByOrdinal(1) == nullptr) GTEST_SKIP() << "no DLL in this build";
  const PluginApi& api = Plugin();
  // The order matters: index 0 is ordinal 1 and index 5 is ordinal 6, so moving a row changes
  // which ordinal is expected. The casts give the differently typed functions one type that can be
  // compared.
  const void* byName[] = {
      reinterpret_cast<const void*>(api.DeleteFromArchive),
      reinterpret_cast<const void*>(api.ListArchive),
      reinterpret_cast<const void*>(api.PackToArchive),
      reinterpret_cast<const void*>(api.UnpackArchive),
      reinterpret_cast<const void*>(api.UnpackOneFile),
      reinterpret_cast<const void*>(api.UnpackWholeArchive),
  };
  for (unsigned ordinal = 1; ordinal <= 6; ++ordinal)
    EXPECT_EQ(PluginExportByOrdinal(ordinal), byName[ordinal - 1]) << "ordinal " << ordinal;
}

TEST(Exports, ListingWorksThroughAnOrdinal) {
  // Ordinal 2 is ListArchive, the second row of the table in the test above.
  void* address = PluginExportByOrdinal(2);
  if (address == nullptr) GTEST_SKIP() << "no DLL in this build";
  TempDir dir;
  const std::string path = dir.Path("o.pak");
  WriteFileBytes(path, ArchiveBuilder().Add("x/y.z", "data").Build());
  TestHost host;
  TestListing listing(host);
  // Taking the type from the declaration of PAKListArchive keeps the signature and calling
  // convention right for the untyped address.
  auto list = reinterpret_cast<decltype(&PAKListArchive)>(address);
  ASSERT_EQ(list(&host, path.c_str(), &listing), TRUE);
  ASSERT_EQ(listing.records.size(), 1u);
  // The stored name "x/y.z" is split at the slash, and the extension is reported without its dot.
  EXPECT_EQ(listing.records[0].directory, "x");
  EXPECT_EQ(listing.records[0].extension, "z");
}

// Calls every entry point once on `archive`, with a harmless selection.
std::vector<BOOL> CallEveryEntryPoint(TestHost& host, const std::string& archive,
                                      const std::string& target) {
  TestListing listing(host);
  Selection selection{{"a", false, 1}};
  // A Selection never rewinds, so sharing one would leave the delete with nothing to enumerate
  // once the unpack had read "a".
  Selection selection2{{"a", false, 1}};
  SourceSelection sources;
  const PluginApi& api = Plugin();
  // A braced list is evaluated left to right, so the calls run in the order written and the
  // results line up with it.
  return {
      api.ListArchive(&host, archive.c_str(), &listing),
      api.UnpackArchive(&host, archive.c_str(), target.c_str(), "", &Selection::Next,
                        selection.Context()),
      api.UnpackOneFile(&host, archive.c_str(), "a", target.c_str()),
      api.UnpackWholeArchive(&host, archive.c_str(), "*", target.c_str()),
      api.DeleteFromArchive(&host, archive.c_str(), "", &Selection::Next, selection2.Context()),
      api.PackToArchive(&host, archive.c_str(), "", 0, target.c_str(), &SourceSelection::Next,
                        sources.Context()),
  };
}

TEST(Frame, AnArchiveThatFailsToOpenGivesFalseAndOneMessageEach) {
  TempDir dir;
  const std::string path = dir.Path("bad.pak");
  WriteFileBytes(path, "NOT A PAK FILE");
  TestHost host;
  const std::vector<BOOL> results = CallEveryEntryPoint(host, path, dir.Path());
  for (BOOL r : results) EXPECT_EQ(r, FALSE);
  // Six calls must leave six messages in total. ASSERT stops here on a wrong count, before the
  // texts are compared.
  ASSERT_EQ(host.messages.size(), results.size());
  for (const ShownMessage& m : host.messages) {
    EXPECT_EQ(m.text, texts::IsntPakFile);
    EXPECT_EQ(m.caption, texts::PakArchive);
    EXPECT_EQ(m.style, 1);
  }
  // The delete and the pack ran on this file too, so a failed open must also leave it unwritten.
  EXPECT_EQ(ReadFileBytes(path), "NOT A PAK FILE");
  EXPECT_EQ(host.OutstandingAllocations(), 0u);
}

TEST(Frame, ReadOnlyOperationsOnAnEmptyFileDoNothingAndSucceed) {
  TempDir dir;
  const std::string path = dir.Path("empty.pak");
  WriteFileBytes(path, "");
  TestHost host;
  TestListing listing(host);
  Selection selection{{"a", false, 1}};
  const PluginApi& api = Plugin();
  // Zero bytes are not treated like the bad header in the test above: opening succeeds and there
  // is simply nothing to do.
  EXPECT_EQ(api.ListArchive(&host, path.c_str(), &listing), TRUE);
  EXPECT_EQ(api.UnpackArchive(&host, path.c_str(), dir.Path().c_str(), "", &Selection::Next,
                              selection.Context()),
            TRUE);
  EXPECT_EQ(api.UnpackOneFile(&host, path.c_str(), "a", dir.Path().c_str()), TRUE);
  EXPECT_EQ(api.UnpackWholeArchive(&host, path.c_str(), "*", dir.Path().c_str()), TRUE);
  for (const std::string& call : host.CallNames())
    EXPECT_EQ(call, "CompileMask") << "only the masks are prepared, before the archive is opened";
  // The listing is cleared even when no record follows.
  EXPECT_EQ(listing.clearCount, 1u);
  EXPECT_EQ(ReadFileBytes(path), "");
  // The archive sits in the target directory itself, so the one item found is empty.pak.
  EXPECT_EQ(TreeContents(dir.Path()).size(), 1u) << "nothing was extracted";
}

// A null current path is the top level for every operation that takes one.
TEST(Frame, ANullCurrentPathIsTheTopLevel) {
  TempDir dir;
  const std::string path = HostPath(dir.Path("a.pak"));
  const std::string target = HostPath(dir.Path("out"));
  const std::string source = HostPath(dir.Path("src"));
  CreateDirectoryA(target.c_str(), nullptr);
  CreateDirectoryA(source.c_str(), nullptr);
  WriteFileBytes(dir.Path("src/new"), "N");
  WriteFileBytes(path, ArchiveBuilder().Add("a", "A").Add("b", "B").Build());
  const PluginApi& api = Plugin();
  // One host serves all three operations, so the final check on messages covers each of them.
  TestHost host;

  Selection extract{{"a", false, 1}};
  EXPECT_EQ(api.UnpackArchive(&host, path.c_str(), target.c_str(), nullptr, &Selection::Next,
                              extract.Context()),
            TRUE);
  EXPECT_EQ(ReadFileBytes(dir.Path("out/a")), "A");

  SourceSelection add{{"new", false, 1}};
  // The entry must be stored as plain "new", with no directory in front, for the comparison of
  // names below to hold.
  EXPECT_EQ(api.PackToArchive(&host, path.c_str(), nullptr, 0, source.c_str(), &SourceSelection::Next,
                              add.Context()),
            TRUE);
  Selection remove{{"b", false, 1}};
  EXPECT_EQ(api.DeleteFromArchive(&host, path.c_str(), nullptr, &Selection::Next, remove.Context()),
            TRUE);
  std::vector<std::string> names;
  for (const ParsedEntry& e : ParseArchive(ReadFileBytes(path)).entries) names.push_back(e.name);
  // The archive goes from a, b to a, b, new with the pack, and the delete then takes out b,
  // leaving a, new in that order.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "new"}));
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
