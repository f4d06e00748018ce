// The host's progress display as an owner: begun with a caption, ended once.
#pragma once

#include "hostapi/host_interface.h"
#include "hostapi/load_message.h"

namespace pak {

// Begin() opens the display with the caption's text; End(), Conclude or the
// owner's end closes it. An operation's runner owns it from its start, so
// that its one way out finds it open or closed.
class ProgressDisplay {
 public:
  explicit ProgressDisplay(HostServices* host) : host_(host) {}
  ~ProgressDisplay() { End(); }
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  void Begin(MessageId caption) {
    host_->BeginProgress(LoadMessage(caption));
    open_ = true;
  }

  void End() {
    if (!open_) return;
    host_->EndProgress();
    open_ = false;
  }

 private:
  HostServices* host_;
  bool open_ = false;
};

}  // namespace pak
