// RepeatedBytes and TwoEntries.
#include "tests/support/sample_archives.h"

#include "tests/support/archive_builder.h"

// Makes test data of known bytes; TwoEntries fills its entries through RepeatedBytes, so mixed-up
// entries show.
std::string RepeatedBytes(std::size_t count, char c) { return std::string(count, c); }

std::string TwoEntries() {
  return ArchiveBuilder()
      .Add("a", RepeatedBytes(100, 'a'))
      .Add("b", RepeatedBytes(100, 'b'))
      .Build();
}
