// What the console host's events come to: the line a message is said in, and
// the words of a failed call that a command keeps for add's summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/commands/outcome_record.h"
#include "tools/host/message_event.h"

namespace {

using namespace pakcli;

TEST(MessageEvents, AMessageIsSaidAsSubjectTextAndReasonBehindItsFirstLine) {
  const struct {
    const char* subject;
    const char* text;
    const char* reason;
    const char* line;
  } cases[] = {
      // The reason closes a one-line text.
      {"a.pak", "cannot open pak file", "it is a folder", "a.pak: cannot open pak file (it is a folder)"},
      // No reason, no brackets.
      {"a.pak", "cannot open pak file", "", "a.pak: cannot open pak file"},
      // A text of several lines keeps them; the reason goes behind the first.
      {"x.txt", "file has too long name\nSkipping all", "why", "x.txt: file has too long name (why)\nSkipping all"},
      // Nothing in particular: the text alone.
      {"", "user break", "", "user break"},
  };
  for (const auto& c : cases) {
    MessageEvent message;
    message.subject = c.subject;
    message.text = c.text;
    message.reason = c.reason;
    EXPECT_EQ(MessageLine(message), c.line) << c.text;
  }
}

TEST(MessageEvents, ACallKeepsItsFirstWordsUnlessARefusalEndsIt) {
  const struct {
    std::vector<CallFailure> failures;  // told in one call, in this order
    const char* kept;
  } cases[] = {
      {{{"cannot write target file", false}, {"disk error", false}}, "cannot write target file"},
      {{{"cannot write target file", false}, {"not enough free space", true}}, "not enough free space"},
      // A failure said in full gives no words and takes none away.
      {{{"", false}, {"cannot read source file", false}, {"", true}}, "cannot read source file"},
      {{{"", false}}, ""},
  };
  for (const auto& c : cases) {
    OutcomeRecord record;
    record.CallBegins();
    for (const CallFailure& failure : c.failures) record.Failed(failure);
    EXPECT_TRUE(record.failed());
    EXPECT_EQ(record.callFailure(), c.kept);
    // The next call starts without words; the command stays failed.
    record.CallBegins();
    EXPECT_EQ(record.callFailure(), "");
    EXPECT_TRUE(record.failed());
  }
}

}  // namespace
