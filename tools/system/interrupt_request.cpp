// The stop request that Ctrl-C and the stop signals set and the progress
// display takes, what a signal means at the moment it comes, and what an end
// at once removes.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "hostlib/directory_work.h"
#include "hostlib/path_forms.h"
#include "tools/base/step.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

// Written by the handlers (a signal handler natively, a thread of the console
// on Windows), taken by StepProgress.
std::atomic<int> interruptPending{0};
std::atomic<int> changesUnderWay{0};
std::atomic<int> burstsSeen{0};
std::atomic<long long> burstStart{0};
std::atomic<int> finishingSaid{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free state");
static_assert(std::atomic<long long>::is_always_lock_free, "the handler may only touch lock-free state");

// Signals closer together than this are one: `timeout` signals pak and then
// its process group, and a terminal sends Ctrl-C to the whole group.
constexpr long long BurstMilliseconds = 50;

struct Leftover {
  std::string path;
  bool onlyIfEmpty;
};
std::mutex leftoversLock;
std::vector<Leftover> leftovers;

}  // namespace

const char FinishingText[] =
    "\npak: finishing the step that keeps the archive whole; the change stops there\n";
const unsigned FinishingLength = sizeof FinishingText - 1;

bool TakeInterrupt() { return interruptPending.exchange(0) != 0; }
bool InterruptPending() { return interruptPending.load() != 0; }

InterruptAction NoteInterrupt(long long nowMilliseconds) {
  if (burstsSeen.load() > 0 && nowMilliseconds - burstStart.load() < BurstMilliseconds)
    return InterruptAction::None;
  burstStart.store(nowMilliseconds);
  const int earlier = burstsSeen.fetch_add(1);
  interruptPending.store(1);
  if (earlier == 0) return InterruptAction::None;
  if (changesUnderWay.load() > 0)
    return finishingSaid.exchange(1) == 0 ? InterruptAction::SayFinishing : InterruptAction::None;
  return InterruptAction::EndNow;
}

ChangeUnderWay::ChangeUnderWay() { changesUnderWay.fetch_add(1); }
ChangeUnderWay::~ChangeUnderWay() { changesUnderWay.fetch_sub(1); }

void RemoveOnEnd(const std::string& path, bool onlyIfEmpty) {
  const std::lock_guard<std::mutex> hold(leftoversLock);
  leftovers.push_back(Leftover{path, onlyIfEmpty});
}

void KeepOnEnd(const std::string& path) {
  const std::lock_guard<std::mutex> hold(leftoversLock);
  for (auto it = leftovers.begin(); it != leftovers.end();)
    it = it->path == path ? leftovers.erase(it) : it + 1;
}

void EndAtOnce() {
  std::fputs("\npak: second Ctrl-C, stopping at once\n", stderr);
  // Never released: nothing may be registered after this.
  leftoversLock.lock();
  // The latest first: a temporary folder before the folders made for it.
  for (auto it = leftovers.rbegin(); it != leftovers.rend(); ++it) {
    if (it->onlyIfEmpty) {
      std::error_code ec;
      std::filesystem::remove(LocalPath(it->path), ec);  // fails unless it is empty
    } else {
      // The work goes on in the main thread until the exit: a file that it
      // made meanwhile would stop the first removal.
      for (int attempt = 0; attempt < 3; ++attempt) RemoveTree(it->path);
    }
  }
  std::fflush(stderr);
  std::_Exit(ExitStatusOf(Step::Stopped()));
}

}  // namespace pakcli
