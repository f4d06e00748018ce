// What the calls of an extraction delivered, counted from what the plug-in
// showed: the entries each call wrote, those that reached the target and
// where, and those named as not delivered.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/host/call_observer.h"

namespace pakcli {

class ExtractRecord final : public CallObserver {
 public:
  // The entries the last call wrote, counted by their steps.
  unsigned entriesWritten() const { return entriesWritten_; }
  // How many entries reached the target so far.
  unsigned delivered() const { return delivered_; }
  // How many entries were named as not delivered.
  unsigned notDelivered() const { return notDelivered_; }
  // Extraction in several calls: a file that an earlier call of this
  // command delivered is never replaced by a later one; the later entry is
  // named as a clash instead.
  void KeepTrackOfDelivered() { trackDelivered_ = true; }

  void CallBegins() override;
  void Written(const std::string& written, const std::string& shown) override;
  void Told(const MessageEvent& message) override {
    if (message.notDelivered) ++notDelivered_;
  }
  void Moved(const std::string& target, const std::set<std::string>& stayed) override;
  const std::string* DeliveredAt(const std::string& path) const override;

 private:
  unsigned entriesWritten_ = 0;
  unsigned delivered_ = 0;
  unsigned notDelivered_ = 0;
  // Under KeepTrackOfDelivered: the entries that the call wrote, as paths
  // below their target with the entry as shown, and those delivered, by
  // their path on disk (DiskNameKey), with the entry each holds.
  bool trackDelivered_ = false;
  std::vector<std::pair<std::string, std::string>> writtenInCall_;
  std::map<std::string, std::string> deliveredAt_;
};

}  // namespace pakcli
