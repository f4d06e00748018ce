// Text for JSON output: names in the ANSI code page (Windows-1252) as JSON
// strings of ASCII characters.
#pragma once

#include <string>

namespace pakcli {

// The longest form one character takes inside a JSON string: \uXXXX.
constexpr unsigned JsonCharacterMost = 6;

// Writes one character of a string's contents at `out` as JSON, at most
// JsonCharacterMost bytes, and returns the end of what it wrote. A byte
// above 0x7F is read as a Windows-1252 character and written as a \u escape.
char* PutJsonCharacter(char* out, char c);

// `text` as a quoted JSON string, every character as PutJsonCharacter writes it.
std::string JsonString(const std::string& text);

}  // namespace pakcli
