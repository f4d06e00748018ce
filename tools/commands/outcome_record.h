// What a command keeps of how its calls of the plug-in ended: whether one
// failed and why the last one did, and whether the work was stopped, by
// the user or by the host for a failure; AfterCalls reads it.
#pragma once

#include <string>

#include "tools/host/call_outcomes.h"

namespace pakcli {

class OutcomeRecord : public CallOutcomes {
 public:
  void CallBegins() override { callFailure_.clear(); }
  void Failed(const CallFailure& failure) override {
    failed_ = true;
    // The first reason of a call stands, unless a refusal ends the call.
    if (!failure.why.empty() && (failure.ends || callFailure_.empty())) callFailure_ = failure.why;
  }
  void Stopped() override { stopped_ = true; }
  void Halted(const CallFailure& failure) override {
    halted_ = true;
    Failed(CallFailure{failure.why, true});
  }
  void StopTakenBack() override { stopped_ = false; }
  bool stopped() const override { return stopped_ || halted_; }
  bool halted() const override { return halted_; }
  bool failed() const { return failed_; }
  // Why the last call failed, in words; empty when it did not, or when no
  // failure of it gave words.
  const std::string& callFailure() const { return callFailure_; }
  // The user stopped the work, and no failure of the host did.
  bool stoppedByUser() const { return stopped_ && !halted_; }

 private:
  bool failed_ = false;
  bool stopped_ = false;
  std::string callFailure_;
  bool halted_ = false;
};

}  // namespace pakcli
