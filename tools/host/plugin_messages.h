// The plug-in's messages as the console host recognises them: by their
// string-table number, from the texts both builds compile from one list.
#pragma once

#include <string>

#include "hostapi/message_ids.h"

namespace pakcli {

// What ShowMessage was given, taken apart.
struct RecognisedMessage {
  pak::MessageId id = pak::MsgNone;  // none when the text is none of the plug-in's
  std::string name;  // the name put in front of the text (IDs 26 and 34), else empty
  std::string body;  // the text without that name and without leading line breaks
};

RecognisedMessage RecogniseMessage(const char* text);

// The text of message `id` as the plug-in has it; empty for an unknown number.
const char* PluginMessageText(pak::MessageId id);

}  // namespace pakcli
