// JSON strings from Windows-1252 text.
#include "tools/commands/json_text.h"

namespace pakcli {

namespace {

// The characters of 0x80 to 0x9F in Windows-1252; the five unassigned bytes
// keep their own value, as Windows converts them.
const unsigned short Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const char HexDigits[] = "0123456789abcdef";

}  // namespace

char* PutJsonCharacter(char* out, char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  if (byte == '"' || byte == '\\') {
    *out++ = '\\';
    *out++ = c;
  } else if (byte >= 0x20 && byte < 0x7F) {
    *out++ = c;
  } else {
    const unsigned code = byte >= 0x80 && byte < 0xA0 ? Windows1252High[byte - 0x80] : byte;
    *out++ = '\\';
    *out++ = 'u';
    *out++ = HexDigits[code >> 12];
    *out++ = HexDigits[(code >> 8) & 15];
    *out++ = HexDigits[(code >> 4) & 15];
    *out++ = HexDigits[code & 15];
  }
  return out;
}

std::string JsonString(const std::string& text) {
  std::string out(text.size() * JsonCharacterMost + 2, '\0');
  char* end = &out[0];
  *end++ = '"';
  for (const char c : text) end = PutJsonCharacter(end, c);
  *end++ = '"';
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

}  // namespace pakcli
