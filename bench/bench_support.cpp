// The benchmarks' archive writing, on the one archive builder, timing
// helpers and the process runner.
#include "bench/bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "tests/support/archive_builder.h"

// Builds the input archives for benchmarks, measures elapsed and processor time, and runs commands
// as child processes. Failures to write an archive, run a command or find the program's own path
// print to stderr and end the benchmark with status 1, so callers need no error checks.
extern char** environ;

void WriteBenchArchive(const std::string& path, const std::vector<BenchEntry>& entries) {
  ArchiveBuilder builder;
  // Names are cut to 56 bytes, so two that differ only beyond that become equal. The fill letter
  // wraps: entry 27 gets 'b' again.
  for (std::size_t i = 0; i < entries.size(); ++i)
    builder.AddFilled(entries[i].name.substr(0, 56), entries[i].size, static_cast<char>('a' + i % 26));
  if (!builder.WriteTo(path)) {
    std::fprintf(stderr, "cannot write %s (or it would not fit 32-bit offsets)\n", path.c_str());
    std::exit(1);
  }
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sorts its own copy. The list must not be empty; an even count gives the upper middle value, so
// four values yield index 2, not an average.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

ProcessTimes RunProcess(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  // The pointers borrow from `command`, which outlives the spawn.
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  int status = -1;
  // posix_spawn does not search PATH, so the first element must be a path to the program.
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  struct rusage usage {};
  // wait4 reaps this child and reports its usage separately from that of earlier children.
  if (started) wait4(pid, &status, 0, &usage);
  ProcessTimes times;
  times.wall = Seconds(start);
  times.user = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
  times.system = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  posix_spawn_file_actions_destroy(&actions);
  // Death by a signal counts as failure too.
  if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const std::string& argument : command) line += " " + argument;
    std::fprintf(stderr, "failed:%s\n", line.substr(0, 300).c_str());
    std::exit(1);
  }
  return times;
}

void Settle() {
  ::sync();
  ::usleep(300000);
}

std::string SelfPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::fprintf(stderr, "cannot find the benchmark's own program\n");
    std::exit(1);
  }
  return self.string();
}
