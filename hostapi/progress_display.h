// The host's progress display as an owner: begun with a caption, ended once.
#pragma once

#include "hostapi/host_interface.h"
#include "hostapi/load_message.h"

namespace pak {

// Opens the display with the caption's text; End() or the owner's end closes
// it. Operations end it explicitly before a message that follows the display.
class ProgressDisplay {
 public:
  ProgressDisplay(HostServices* host, MessageId caption) : host_(host) {
    host_->BeginProgress(LoadMessage(caption));
  }
  ~ProgressDisplay() { End(); }
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  void End() {
    if (host_ == nullptr) return;
    host_->EndProgress();
    host_ = nullptr;
  }

 private:
  HostServices* host_;
};

}  // namespace pak
