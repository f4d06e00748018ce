// The fuzz targets' command line: libFuzzer's own flags are single-dash
// (-max_total_time=60) and its operands are corpus folders or inputs; a
// double-dash argument follows the rule of every program of the project:
// --help prints how to run the target and exits 0, any other is refused with
// exit 2, before anything is made.
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const char* program = (*argv)[0];
  for (int i = 1; i < *argc; ++i) {
    const char* argument = (*argv)[i];
    if (std::strncmp(argument, "--", 2) != 0) continue;
    if (std::strcmp(argument, "--help") == 0) {
      std::printf("usage: %s [-FLAG=VALUE]... [CORPUS_DIR | INPUT]...\n"
                  "a libFuzzer target of the plug-in; -help=1 lists libFuzzer's flags, and\n"
                  "scripts/fuzz.sh builds and runs every target\n", program);
      std::exit(0);
    }
    std::fprintf(stderr, "%s: unknown option %s (libFuzzer's flags take one dash; see --help)\n", program,
                 argument);
    std::exit(2);
  }
  return 0;
}
