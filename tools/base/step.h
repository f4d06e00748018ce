// What every part of the console host shares: how a step ended.
#pragma once

namespace pakcli {

// The exit statuses of pak.
enum ExitStatus : int {
  ExitSuccess = 0,
  ExitFailure = 1,      // the operation failed or reported an error
  ExitUsage = 2,        // the command line is wrong
  ExitInterrupted = 130 // a Ctrl-C stopped the work
};

}  // namespace pakcli
