// TextWithReason and MessageLine: the one rendering of a message event.
#include "tools/host/message_event.h"

#include <algorithm>

namespace pakcli {

std::string TextWithReason(const MessageEvent& message) {
  std::string text = message.text;
  if (!message.reason.empty())
    text.insert(std::min(text.find('\n'), text.size()), " (" + message.reason + ")");
  return text;
}

std::string MessageLine(const MessageEvent& message) {
  const std::string text = TextWithReason(message);
  return message.subject.empty() ? text : message.subject + ": " + text;
}

}  // namespace pakcli
