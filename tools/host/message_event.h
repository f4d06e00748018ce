// A message about a plug-in call as the host tells it to the command: one of
// the plug-in's, taken apart and given its subject and the system's reason,
// or the host's own; and its one rendering, "SUBJECT: text (reason)".
#pragma once

#include <optional>
#include <string>

#include "hostapi/message_ids.h"
#include "tools/host/call_outcomes.h"

namespace pakcli {

struct MessageEvent {
  // The plug-in's message, or the one in whose words the host speaks; none
  // for the host's own words.
  pak::MessageId id = pak::MsgNone;
  // What it is about as pak shows it: the archive, an entry, a file or the
  // target; empty for nothing in particular.
  std::string subject;
  // Its words as a clause behind the subject; lines of a text of several
  // are kept.
  std::string text;
  // The system's reason, said behind the first line of `text`; empty for none.
  std::string reason;
  // Extraction: the entry it names does not reach the target.
  bool notDelivered = false;
  // The call fails for it, and how; none for a notice.
  std::optional<CallFailure> failure;
};

// `text` with the reason in brackets behind its first line.
std::string TextWithReason(const MessageEvent& message);
// The message as pak says it behind "pak: ": "SUBJECT: text (reason)", or
// without the subject when it has none.
std::string MessageLine(const MessageEvent& message);

}  // namespace pakcli
