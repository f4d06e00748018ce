// Names in the ANSI code page (Windows-1252) and in the file system's UTF-8: one
// converter for each direction.
#pragma once

#include <string>

namespace posix_layer {

// `ansi` in UTF-8. Every byte stands for one character, as MultiByteToWideChar maps
// code page 1252: the five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the control characters of the same number, so no name fails.
std::string AnsiToUtf8(std::string ansi);

// `utf8` in Windows-1252. False when it is not well-formed UTF-8, or when it holds a
// character that has no byte of its own in the code page: names are never best-fitted
// to a look-alike ('a' for U+0101), which could name another file.
bool Utf8ToAnsi(const std::string& utf8, std::string* ansi);

}  // namespace posix_layer
