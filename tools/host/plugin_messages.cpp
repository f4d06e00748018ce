// RecogniseMessage: the plug-in's texts looked up in the same table it is
// built from.
#include "tools/host/plugin_messages.h"

#include <cstring>

namespace pakcli {

namespace {

struct MessageText {
  pak::MessageId id;
  const char* text;
};

const MessageText Texts[] = {
#define PAK_MESSAGE(id, name, text) {pak::Msg##name, text},
#include "hostapi/messages.h"
#undef PAK_MESSAGE
};

}  // namespace

const char* PluginMessageText(pak::MessageId id) {
  for (const MessageText& m : Texts)
    if (m.id == id) return m.text;
  return "";
}

RecognisedMessage RecogniseMessage(const char* text) {
  RecognisedMessage found;
  const std::string whole = text ? text : "";
  found.body = whole;
  for (const MessageText& m : Texts) {
    if (whole == m.text) {
      found.id = m.id;
      break;
    }
  }
  // The two texts that follow a name: the long name and the duplicate.
  for (const pak::MessageId id : {pak::MsgNameTooLong, pak::MsgDuplicateName}) {
    const std::string tail = PluginMessageText(id);
    if (found.id == pak::MsgNone && whole.size() >= tail.size() &&
        whole.compare(whole.size() - tail.size(), tail.size(), tail) == 0) {
      found.id = id;
      found.name = whole.substr(0, whole.size() - tail.size());
      found.body = tail;
    }
  }
  while (!found.body.empty() && found.body.front() == '\n') found.body.erase(0, 1);
  return found;
}

}  // namespace pakcli
