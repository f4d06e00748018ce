// Conformance tests of LoadStringA over the module's string table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/platform/platform_test_support.h"
#include "tests/support/plugin_api.h"

namespace platform_test {
namespace {

// Checks LoadStringA against kMessages, the IDs and texts that the support header builds from the
// message list. Before each load a test fills the buffer and sets a sentinel last error, then
// compares the text, the returned length and the last error. One test walks the IDs that exist,
// one cuts a text to short buffers, and one walks the gaps, with InTable finding them and
// BlockInTable telling which last error is due.
TEST(LoadStringA, LoadsEveryMessageOfTheTable) {
  const HINSTANCE module = PluginModule();  // loading the module may set the last error
  for (const Message& message : kMessages) {
    char buffer[512];
    std::memset(buffer, 'x', sizeof buffer);
    SetLastError(kSentinelError);
    const int length = LoadStringA(module, message.id, buffer, sizeof buffer);
    const DWORD error = GetLastError();
    EXPECT_EQ(length, static_cast<int>(std::strlen(message.text))) << "ID " << message.id
                                                                    << ": last error " << error;
    EXPECT_STREQ(buffer, message.text) << "ID " << message.id;
    EXPECT_EQ(error, kSentinelError) << "ID " << message.id << ": a success leaves the last error";
  }
}

TEST(LoadStringA, CutsTheTextToTheBuffer) {
  const HINSTANCE module = PluginModule();
  const Message& first = kMessages[0];
  const int length = static_cast<int>(std::strlen(first.text));
  // The row of five bytes expects 4 characters, so the text must have at least that many.
  ASSERT_GE(length, 4);
  const struct {
    const char* comment;
    int bufferMax;
    int expected;  // characters copied before the terminator
  } cases[] = {
      {"room for everything", length + 1, length},
      {"one short", length, length - 1},
      {"five bytes", 5, 4},
      {"only the terminator", 1, 0},
  };
  for (const auto& c : cases) {
    char buffer[512];
    std::memset(buffer, 'x', sizeof buffer);
    SetLastError(kSentinelError);
    EXPECT_EQ(LoadStringA(module, first.id, buffer, c.bufferMax), c.expected) << c.comment;
    // The left side ends at the first zero, so equality also shows that the terminator stands
    // right behind the copied characters and that none of the 'x' filling is taken for text.
    EXPECT_EQ(std::string(buffer), std::string(first.text, c.expected)) << c.comment;
    EXPECT_EQ(GetLastError(), kSentinelError) << c.comment;
  }
}

bool InTable(UINT id) {
  for (const Message& message : kMessages) {
    if (message.id == id) return true;
  }
  return false;
}

// Integer division groups the IDs by 16: 16 to 31 give 1, so ID 20 shares a block with 31 but not
// with 32.
bool BlockInTable(UINT id) {
  for (const Message& message : kMessages) {
    if (message.id / 16 == id / 16) return true;
  }
  return false;
}

TEST(LoadStringA, MissingStringLeavesTheLastErrorButAMissingBlockSetsIt) {
  const HINSTANCE module = PluginModule();
  UINT highest = 0;
  for (const Message& message : kMessages) highest = message.id > highest ? message.id : highest;
  int missingInBlock = 0;
  // The bound takes in one whole block behind the highest ID: 37 gives (2 + 2) * 16 = 64, so the
  // loop ends at 63 and block 48 to 63 is a missing one.
  for (UINT id = 0; id < (highest / 16 + 2) * 16; ++id) {
    if (InTable(id)) continue;
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    SetLastError(kSentinelError);
    EXPECT_EQ(LoadStringA(module, id, buffer, sizeof buffer), 0) << "ID " << id;
    const DWORD error = GetLastError();
    // A block of 16 IDs that holds other strings: the last error stays as it was
    // (LoadMessage clears it first). No block at all: ERROR_RESOURCE_NAME_NOT_FOUND.
    EXPECT_EQ(error, BlockInTable(id) ? kSentinelError : kNameNotFound) << "ID " << id;
    EXPECT_EQ(buffer[0], '\0') << "ID " << id << ": an empty string";
    if (BlockInTable(id)) ++missingInBlock;
  }
  EXPECT_GT(missingInBlock, 0) << "ID 0 at least lies in the first block";
}

}  // namespace
}  // namespace platform_test
