// How the plug-in's calls of a command end, as the command keeps it: the
// host reports each failure and each stop, and keeps no flag of them.
#pragma once

#include <string>

namespace pakcli {

// How a call failed, told once for each failure.
struct CallFailure {
  // Why, in words for the summary of add; empty when nothing more is to be
  // said than the message that came with it.
  std::string why;
  // A refusal that ends the call (the free space, no to the long-name
  // question): its words stand over those of an earlier failure of the call.
  bool ends = false;
};

class CallOutcomes {
 public:
  virtual ~CallOutcomes() = default;
  // A call of the plug-in begins: what a failure said is of this call from now.
  virtual void CallBegins() = 0;
  // Something went wrong that the plug-in's result may not show: an error
  // message, a refused free-space check, a file that was not overwritten.
  virtual void Failed(const CallFailure& failure) = 0;
  // A StepProgress returned the stop request of a Ctrl-C, or a Ctrl-C came
  // between two calls of the plug-in.
  virtual void Stopped() = 0;
  // The host stops the work itself for a failure it has named (the change
  // record can no longer be kept current): the calls end as at a stop, and
  // the command fails.
  virtual void Halted(const CallFailure& failure) = 0;
  // The user answered no to the question that confirms the stop.
  virtual void StopTakenBack() = 0;
  // A stop was reported and not taken back, or the host halted the work:
  // the host asks it before it lets the work go on.
  virtual bool stopped() const = 0;
  // The host halted the work (Halted).
  virtual bool halted() const = 0;
};

}  // namespace pakcli
