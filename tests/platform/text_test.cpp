// Conformance tests of CharLowerBuffA and CompareStringA in Windows-1252.
#include <gtest/gtest.h>

#include <cstring>
#include <ios>
#include <string>

#include "tests/platform/platform_test_support.h"

namespace platform_test {
namespace {

// The lower case of every Windows-1252 byte, as Windows maps it.
unsigned char ExpectedLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);
  if (c == 0x9F) return 0xFF;
  return c;
}

TEST(CharLowerBuffA, LowersByTheWindows1252Table) {
  for (int c = 1; c < 256; ++c) {
    char text[1] = {static_cast<char>(c)};
    EXPECT_EQ(CharLowerBuffA(text, 1), 1u) << "byte " << c;
    EXPECT_EQ(static_cast<unsigned char>(text[0]), ExpectedLower(static_cast<unsigned char>(c)))
        << "byte 0x" << std::hex << c;
  }
  const struct {
    const char* comment;
    const char* text;
    DWORD length;
    const char* expected;
  } cases[] = {
      {"ASCII", "ABC xyz", 7, "abc xyz"},
      {"Latin-1 capitals, the multiplication sign stays", "\xC0\xD7\xDE", 3, "\xE0\xD7\xFE"},
      {"S, OE, Z with caron and Y diaeresis", "\x8A\x8C\x8E\x9F", 4, "\x9A\x9C\x9E\xFF"},
      // Exactly `length` bytes, past a zero too.
      {"only the first bytes", "ABCD", 2, "abCD"},
      {"past a zero", "A\0B", 3, "a\0b"},
  };
  for (const auto& c : cases) {
    char text[16] = {};
    std::memcpy(text, c.text, c.length);
    EXPECT_EQ(CharLowerBuffA(text, c.length), c.length) << c.comment;
    EXPECT_EQ(std::string(text, c.length), std::string(c.expected, c.length)) << c.comment;
  }
}

TEST(CompareStringA, IgnoringCaseEveryUpperAndLowerPairIsEqual) {
  for (int c = 1; c < 256; ++c) {
    const unsigned char lower = ExpectedLower(static_cast<unsigned char>(c));
    if (lower == c) continue;
    const char upperText[2] = {static_cast<char>(c), 0};
    const char lowerText[2] = {static_cast<char>(lower), 0};
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, upperText, -1, lowerText, -1),
              CSTR_EQUAL)
        << "0x" << std::hex << c << " and 0x" << static_cast<int>(lower);
    EXPECT_NE(CompareStringA(LOCALE_USER_DEFAULT, 0, upperText, -1, lowerText, -1), CSTR_EQUAL)
        << "0x" << std::hex << c << " and 0x" << static_cast<int>(lower) << " with case";
  }
}

TEST(CompareStringA, RatesWindows1252TextAsWindowsDoes) {
  const DWORD ignoreCase = NORM_IGNORECASE;
  // Our layer orders different letters by byte value, not linguistically: rows whose order
  // would differ only ask for inequality.
  const int kNotEqual = -1;
  const struct {
    const char* comment;
    DWORD flags;
    const char* a;
    int countA;
    const char* b;
    int countB;
    int expected;
  } cases[] = {
      {"same text", ignoreCase, "readme.txt", -1, "readme.txt", -1, CSTR_EQUAL},
      {"ASCII case", ignoreCase, "ReadMe.TXT", -1, "readme.txt", -1, CSTR_EQUAL},
      {"Latin-1 case", ignoreCase, "\xC0\xC9\xDE", -1, "\xE0\xE9\xFE", -1, CSTR_EQUAL},
      {"the multiplication and division signs are no pair", ignoreCase, "\xD7", -1, "\xF7", -1,
       CSTR_LESS_THAN},
      {"accents are not ignored", ignoreCase, "\xE9", -1, "e", -1, CSTR_GREATER_THAN},
      // The soft hyphen weighs nothing, with and without NORM_IGNORECASE.
      {"soft hyphen inside", ignoreCase, "ab", -1, "a\xAD" "b", -1, CSTR_EQUAL},
      {"soft hyphen inside, with case", 0, "ab", -1, "a\xAD" "b", -1, CSTR_EQUAL},
      {"only soft hyphens", ignoreCase, "\xAD\xAD", -1, "", -1, CSTR_EQUAL},
      {"a real hyphen counts", ignoreCase, "a-b", -1, "ab", -1, kNotEqual},
      // Ligatures, thorn and sharp s weigh as the two letters they stand for.
      {"ae ligature", ignoreCase, "\xE6", -1, "AE", -1, CSTR_EQUAL},
      {"AE ligature", 0, "\xC6", -1, "AE", -1, CSTR_EQUAL},
      {"oe ligature", ignoreCase, "\x8C", -1, "oe", -1, CSTR_EQUAL},
      {"sharp s", ignoreCase, "Stra\xDF" "e", -1, "STRASSE", -1, CSTR_EQUAL},
      {"sharp s, with case", 0, "\xDF", -1, "ss", -1, CSTR_EQUAL},
      {"thorn", ignoreCase, "\xDE", -1, "th", -1, CSTR_EQUAL},
      {"modifier circumflex", 0, "a\x88", -1, "a^", -1, CSTR_EQUAL},
      // Counts: -1 means up to the zero; a count stops earlier.
      {"a count shorter than the text", ignoreCase, "abc", 2, "AB", -1, CSTR_EQUAL},
      {"both empty", ignoreCase, "a", 0, "b", 0, CSTR_EQUAL},
      {"any negative count", ignoreCase, "a", -2, "A", -1, CSTR_EQUAL},
      // Order (equality is what the plug-in uses; these rows agree with Windows).
      {"a before b", ignoreCase, "a", -1, "b", -1, CSTR_LESS_THAN},
      {"b after a", ignoreCase, "b", -1, "a", -1, CSTR_GREATER_THAN},
      {"a prefix first", ignoreCase, "a", -1, "ab", -1, CSTR_LESS_THAN},
      {"B after a, ignoring case", ignoreCase, "B", -1, "a", -1, CSTR_GREATER_THAN},
      {"B after a, with case", 0, "B", -1, "a", -1, CSTR_GREATER_THAN},
      {"lower case first", 0, "a", -1, "A", -1, CSTR_LESS_THAN},
      {"letters before case", 0, "ab", -1, "Aa", -1, CSTR_GREATER_THAN},
  };
  for (const auto& c : cases) {
    SetLastError(kSentinelError);
    const int result = CompareStringA(LOCALE_USER_DEFAULT, c.flags, c.a, c.countA, c.b, c.countB);
    if (c.expected == kNotEqual) {
      EXPECT_TRUE(result == CSTR_LESS_THAN || result == CSTR_GREATER_THAN)
          << c.comment << ": " << result << ", last error " << GetLastError();
    } else {
      EXPECT_EQ(result, c.expected) << c.comment << ": last error " << GetLastError();
    }
  }
}

TEST(CompareStringA, NullStringIsAnInvalidParameter) {
  SetLastError(kSentinelError);
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, nullptr, -1, "a", -1), 0);
  EXPECT_EQ(GetLastError(), kInvalidParameter);
}

}  // namespace
}  // namespace platform_test
