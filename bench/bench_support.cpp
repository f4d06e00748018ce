// The archive writer and timing helpers of the benchmarks.
#include "bench/bench_support.h"

#include <algorithm>
#include <cstring>

namespace {

void Put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

void WriteBenchArchive(const std::string& path, const std::vector<BenchEntry>& entries) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::uint64_t offset = 12;
  std::string directory;
  for (const BenchEntry& entry : entries) {
    std::string record(56, '\0');
    record.replace(0, std::min<std::size_t>(entry.name.size(), 56), entry.name, 0, 56);
    Put32(record, static_cast<std::uint32_t>(offset));
    Put32(record, entry.size);
    directory += record;
    offset += entry.size;
  }
  if (offset > 0xFFFFFFFFu) {
    std::fprintf(stderr, "%s would not fit 32-bit offsets\n", path.c_str());
    std::exit(1);
  }
  std::string header("PACK");
  Put32(header, static_cast<std::uint32_t>(offset));
  Put32(header, static_cast<std::uint32_t>(directory.size()));
  bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();
  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < entries.size() && ok; ++i) {
    std::memset(block.data(), 'a' + static_cast<int>(i % 26),
                std::min<std::size_t>(block.size(), entries[i].size));
    for (std::uint32_t left = entries[i].size; left > 0 && ok;) {
      const std::size_t n = std::min<std::size_t>(left, block.size());
      ok = std::fwrite(block.data(), 1, n, out) == n;
      left -= static_cast<std::uint32_t>(n);
    }
  }
  ok = ok && std::fwrite(directory.data(), 1, directory.size(), out) == directory.size();
  if (std::fclose(out) != 0 || !ok) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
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
