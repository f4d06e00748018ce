// The benchmarks' archive writing, on the one archive builder, and timing helpers.
#include "bench/bench_support.h"

#include <algorithm>

#include "tests/support/archive_builder.h"

void WriteBenchArchive(const std::string& path, const std::vector<BenchEntry>& entries) {
  ArchiveBuilder builder;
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
