// Entry data and a small archive that many tests start from.
#pragma once

#include <cstddef>
#include <string>

// `count` bytes of `c`: entry data that shows by its bytes which entry it is.
std::string RepeatedBytes(std::size_t count, char c);

// Two entries: a at 12 and b at 112, 100 bytes of 'a' and of 'b', and the
// directory of two records at 212; 340 bytes.
std::string TwoEntries();
