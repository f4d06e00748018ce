// The stop request that Ctrl-C sets and the progress display takes.
#include <atomic>

#include "tools/system.h"

namespace {

// Written by the Ctrl-C handler (a signal handler natively, a thread of the
// console on Windows), taken by StepProgress.
std::atomic<int> interruptPending{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free state");

}  // namespace

const char SecondInterruptText[] = "\npak: second Ctrl-C, stopping at once\n";
const unsigned SecondInterruptLength = sizeof SecondInterruptText - 1;

bool TakeInterrupt() { return interruptPending.exchange(0) != 0; }
bool InterruptPending() { return interruptPending.load() != 0; }
bool RaiseInterrupt() { return interruptPending.exchange(1) != 0; }
