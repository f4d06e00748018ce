// What a command keeps of how its calls of the plug-in ended: whether one
// failed and whether the work was stopped; AfterCalls reads it.
#pragma once

#include "tools/host/call_outcomes.h"

namespace pakcli {

class OutcomeRecord : public CallOutcomes {
 public:
  void Failed() override { failed_ = true; }
  void Stopped() override { stopped_ = true; }
  void StopTakenBack() override { stopped_ = false; }
  bool stopped() const override { return stopped_; }
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
  bool stopped_ = false;
};

}  // namespace pakcli
