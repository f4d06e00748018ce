// LoadMessage: the string table's texts and the rotating ring they land in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hostapi/load_message.h"
#include "tests/support/message_texts.h"
#include "tests/support/plugin_api.h"

namespace {

using namespace pak;

class LoadMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsePluginStringTable();
    saved_ = StringRingCursor;
  }
  void TearDown() override { StringRingCursor = saved_; }

 private:
  char* saved_ = nullptr;
};

TEST_F(LoadMessageTest, LoadsTheTextsExactly) {
  const struct {
    MessageId id;
    const char* text;
  } cases[] = {
      {MsgPakArchive, texts::PakArchive},
      {MsgCorruptedData, texts::CorruptedData},
      {MsgUpdirWarning, "warning: replacing directory name .. by __$UPDIR"},
      {MsgInterruptQuestion, texts::InterruptQuestion},
      {MsgDuplicateName, texts::DuplicateName},
      {MsgMoveNotSupported, texts::MoveNotSupported},
  };
  for (const auto& c : cases) EXPECT_STREQ(LoadMessage(c.id), c.text) << "ID " << c.id;
  EXPECT_EQ(std::strlen(LoadMessage(MsgDuplicateName)), 183u);
}

TEST_F(LoadMessageTest, AdvancesTheCursorPastTheTerminator) {
  StringRingCursor = StringRing + 100;
  const char* text = LoadMessage(MsgUserBreak);
  EXPECT_EQ(text, StringRing + 100);
  EXPECT_EQ(StringRingCursor, StringRing + 100 + std::strlen(texts::UserBreak) + 1);
}

TEST_F(LoadMessageTest, WrapsOnlyWhenFewerThan200BytesAreLeft) {
  const struct {
    int left;        // bytes between the cursor and the end of the ring
    int expectedAt;  // where the string is stored, from the ring's start
  } cases[] = {
      {200, StringRingSize - 200},  // exactly 200 left: stored there
      {199, 0},                     // 199 left: the cursor wraps first
      {0, 0},                       // the cursor may stand at the very end between calls
  };
  for (const auto& c : cases) {
    StringRingCursor = StringRing + StringRingSize - c.left;
    const char* text = LoadMessage(MsgPakArchive);
    EXPECT_EQ(text - StringRing, c.expectedAt) << c.left << " bytes left";
    EXPECT_STREQ(text, "PAK Archive");
  }
}

TEST_F(LoadMessageTest, CaptionAndTextStayIntactWhenTheSecondLoadWraps) {
  StringRingCursor = StringRing + StringRingSize - 200;
  const char* caption = LoadMessage(MsgDeletingCaption);  // 29 bytes: 171 left afterwards
  const char* text = LoadMessage(MsgInterruptQuestion);   // wraps to the start
  EXPECT_EQ(text, StringRing);
  EXPECT_STREQ(caption, texts::DeletingCaption);
  EXPECT_EQ(std::string(text).substr(0, 16), "If you interrupt");
}

TEST_F(LoadMessageTest, AbsentStringsGiveTheErrorTextOrAnEmptyString) {
  // IDs 23 and 35 lie in blocks that exist: the load returns 0 and leaves the
  // last error alone, which LoadMessage cleared, so the string is empty.
  for (unsigned id : {23u, 35u}) {
    SetLastError(1234);
    char* before = StringRingCursor;
    const char* text = LoadMessage(static_cast<MessageId>(id));
    EXPECT_STREQ(text, "") << id;
    EXPECT_EQ(StringRingCursor, before + 1) << id;
  }
  // An ID without a block is reported as an error by the system.
  char* before = StringRingCursor;
  EXPECT_STREQ(LoadMessage(static_cast<MessageId>(1000)), "ERROR LOADING STRING");
  EXPECT_EQ(StringRingCursor, before);
}

}  // namespace
