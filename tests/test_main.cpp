// The test binary's main: GoogleTest's, with its Windows watcher thread
// started and running before anything else.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#endif

namespace {

#if defined(_WIN32) && GTEST_IS_THREADSAFE
// GoogleTest's thread-safe Windows build starts a watcher thread for a thread
// the first time that thread reports a result or a trace (a skip, a failure,
// SCOPED_TRACE): often a moment before the process exits. 32-bit Wine kills
// the whole process with SIGSEGV when the exit ends a thread that has not yet
// reached its first user code. So the watcher is started first, and the tests
// begin only once it has run its thread-attach callbacks.
std::atomic<HANDLE> threadAttached{nullptr};

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
  HANDLE event = threadAttached.load();
  if (reason == DLL_THREAD_ATTACH && event != nullptr) SetEvent(event);
}

bool StartThreadWatcher() {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) return false;
  threadAttached.store(event);
  // The main thread's first trace makes GoogleTest start its watcher.
  { testing::ScopedTrace first(__FILE__, __LINE__, "starting the thread watcher"); }
  const bool started = WaitForSingleObject(event, 60000) == WAIT_OBJECT_0;
  threadAttached.store(nullptr);
  CloseHandle(event);
  return started;
}
#else
bool StartThreadWatcher() { return true; }
#endif

}  // namespace

#if defined(_WIN32) && GTEST_IS_THREADSAFE
// A TLS callback: the loader calls it in each new thread before the thread's
// own code runs.
#ifdef _MSC_VER
#pragma comment(linker, "/INCLUDE:__tls_used")
#pragma comment(linker, "/INCLUDE:_pakThreadEvent")
#pragma const_seg(".CRT$XLP")
extern "C" const PIMAGE_TLS_CALLBACK pakThreadEvent = OnThreadEvent;
#pragma const_seg()
#else
extern "C" __attribute__((section(".CRT$XLP"), used))
const PIMAGE_TLS_CALLBACK pakThreadEvent = OnThreadEvent;
#endif
#endif

int main(int argc, char** argv) {
  if (!StartThreadWatcher()) {
    std::fprintf(stderr, "GoogleTest's thread watcher did not start\n");
    return 2;
  }
  testing::InitGoogleTest(&argc, argv);
  // GoogleTest takes its own flags out of argv but leaves its help flags
  // there (it has printed the help and runs no test); anything else left is a
  // usage error, refused before any test makes anything.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "/?") continue;
    std::fprintf(stderr, "%s: unknown argument %s (see --help)\n", argv[0], argv[i]);
    return 2;
  }
  return RUN_ALL_TESTS();
}
