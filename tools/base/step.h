// How a step of the console host ended, and the one mapping of that to the
// exit status of pak.
#pragma once

#include <string>
#include <utility>

namespace pakcli {

// Done; failed, with what is still to be said about it (empty once it was
// said); or stopped by a Ctrl-C. A failure of the command line itself (a
// PATH that names several entries) is a misuse, which ends pak as a usage
// error does.
class Step {
 public:
  enum class End { Done, Failed, Misused, Stopped };

  static Step Done() { return Step(End::Done, std::string()); }
  static Step Failed(std::string say = std::string()) { return Step(End::Failed, std::move(say)); }
  static Step Misused(std::string say = std::string()) { return Step(End::Misused, std::move(say)); }
  static Step Stopped(std::string say = std::string()) { return Step(End::Stopped, std::move(say)); }

  End end() const { return end_; }
  bool done() const { return end_ == End::Done; }
  bool stopped() const { return end_ == End::Stopped; }
  // What is still to be said, in the ANSI code page as every name pak keeps.
  const std::string& say() const { return say_; }
  // The same end, with its text said.
  Step Said() const { return Step(end_, std::string()); }

 private:
  Step(End end, std::string say) : end_(end), say_(std::move(say)) {}
  End end_;
  std::string say_;
};

// The exit status of pak after `step`: 0 done, 1 failed, 2 a usage error,
// 130 stopped by Ctrl-C.
int ExitStatusOf(const Step& step);

}  // namespace pakcli
