// Bytes and TwoEntries.
#include "tests/support/sample_archives.h"

#include "tests/support/archive_builder.h"

std::string Bytes(std::size_t count, char c) { return std::string(count, c); }

std::string TwoEntries() {
  return ArchiveBuilder().Add("a", Bytes(100, 'a')).Add("b", Bytes(100, 'b')).Build();
}
