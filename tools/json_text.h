// Text for JSON output: names in the ANSI code page (Windows-1252) as JSON
// strings of ASCII characters.
#pragma once

#include <string>

// `text` as a quoted JSON string; every byte above 0x7F is read as a
// Windows-1252 character and written as a \u escape.
std::string JsonString(const std::string& text);
