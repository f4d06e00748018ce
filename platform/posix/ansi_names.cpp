// Windows-1252 to UTF-8 and back, for names at the system calls.
#include "platform/posix/ansi_names.h"

namespace posix_layer {

namespace {

// The characters of 0x80-0x9F, as code page 1252 maps them. The rest of the code page is Latin-1: a byte below 0x80
// is ASCII, one from 0xA0 up is the character of the same number.
const char32_t kCharacters80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

char32_t CharacterOf(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kCharacters80To9F[byte - 0x80] : byte;
}

// The byte of `character`, or -1 when the code page has none.
int ByteOf(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<int>(character);
  }
  for (int i = 0; i < 32; ++i) {
    if (kCharacters80To9F[i] == character) return 0x80 + i;
  }
  return -1;
}

void AppendUtf8(char32_t character, std::string* out) {
  if (character < 0x80) {
    out->push_back(static_cast<char>(character));
  } else if (character < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (character >> 6)));
    out->push_back(static_cast<char>(0x80 | (character & 0x3F)));
  } else {  // every character of the code page lies below U+10000
    out->push_back(static_cast<char>(0xE0 | (character >> 12)));
    out->push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (character & 0x3F)));
  }
}

// Decodes the character at `text[*at]` and steps past it. False for bytes that are not
// well-formed UTF-8 (stray continuation bytes, cut or overlong sequences: an overlong
// "\xC0\xAF" must not pass for '/'), and for four-byte sequences, since nothing beyond
// U+FFFF has a byte in the code page.
bool NextCharacter(const std::string& text, std::size_t* at, char32_t* character) {
  const unsigned char lead = static_cast<unsigned char>(text[*at]);
  std::size_t length = 1;
  char32_t value = lead;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0x80) {
    return false;
  }
  if (text.size() - *at < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[*at + i]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < smallest) return false;
  *character = value;
  *at += length;
  return true;
}

}  // namespace

std::string AnsiToUtf8(std::string ansi) {
  // A run of ASCII is the same in both: it is copied at once.
  std::size_t ascii = 0;
  while (ascii < ansi.size() && static_cast<unsigned char>(ansi[ascii]) < 0x80) ++ascii;
  if (ascii == ansi.size()) return ansi;
  std::string utf8;
  utf8.reserve(ansi.size() + 2 * (ansi.size() - ascii));
  utf8.assign(ansi, 0, ascii);
  for (std::size_t i = ascii; i < ansi.size(); ++i)
    AppendUtf8(CharacterOf(static_cast<unsigned char>(ansi[i])), &utf8);
  return utf8;
}

bool Utf8ToAnsi(const std::string& utf8, std::string* ansi) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t character;
    if (!NextCharacter(utf8, &at, &character)) return false;
    const int byte = ByteOf(character);
    if (byte < 0) return false;
    out.push_back(static_cast<char>(byte));
  }
  *ansi = out;
  return true;
}

}  // namespace posix_layer
