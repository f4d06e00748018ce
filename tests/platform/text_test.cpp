// Conformance tests of CharLowerBuffA, CompareStringA and the sort keys of LCMapStringA in
// Windows-1252.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ios>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/platform_test_support.h"

namespace platform_test {
namespace {

// The lower case of every Windows-1252 byte, as Windows maps it.
unsigned char ExpectedLower(unsigned char c) {
  // In ASCII a small letter lies 0x20 above its capital: 'A' is 0x41 and 'a' is 0x61.
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  // The accented capitals follow the same distance, 0xC9 to 0xE9 for instance. 0xD7 is left out
  // because it is the multiplication sign, and 0xF7, 0x20 above it, is the division sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  // S with caron, OE and Z with caron have their small letters only 0x10 higher: 0x8A gives 0x9A.
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);
  // Y with diaeresis fits neither distance: its small letter is the last byte of the code page.
  if (c == 0x9F) return 0xFF;
  // Everything else maps to itself, such as digits, small letters and 0xDF, the sharp s, which has
  // no capital in this code page.
  return c;
}

// Windows-1252, the code page of the suite, has no two-byte characters.
TEST(IsDBCSLeadByte, NoByteStartsATwoByteCharacterInWindows1252) {
  // The counter is an int because an unsigned char could never reach 256 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c)
    EXPECT_FALSE(IsDBCSLeadByte(static_cast<BYTE>(c))) << "byte 0x" << std::hex << c;
}

TEST(CharLowerBuffA, LowersByTheWindows1252Table) {
  for (int c = 1; c < 256; ++c) {
    // A single byte without a terminator is enough, since the function is told the length and does
    // not look for a zero.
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
    // Copied by length and not as a C string, because one row has a zero in the middle. The
    // longest row has 7 bytes, so 16 are enough.
    std::memcpy(text, c.text, c.length);
    EXPECT_EQ(CharLowerBuffA(text, c.length), c.length) << c.comment;
    // Both strings are built with the length, so the row with the zero is compared up to its third
    // byte. Built from the pointers alone, they would end at the zero.
    EXPECT_EQ(std::string(text, c.length), std::string(c.expected, c.length)) << c.comment;
  }
}

TEST(CompareStringA, IgnoringCaseEveryUpperAndLowerPairIsEqual) {
  for (int c = 1; c < 256; ++c) {
    const unsigned char lower = ExpectedLower(static_cast<unsigned char>(c));
    // A byte that maps to itself forms no pair, and the second check below would fail for it, as a
    // text equals itself with case too.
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
    // CompareStringA returns 0 for a failure and 1, 2 or 3 for less, equal or greater, so -1
    // cannot be mistaken for a result. A failure does not pass as "not equal", because only the
    // two unequal results are accepted.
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
  // 0 is the failure value and differs from CSTR_LESS_THAN, which is 1.
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, nullptr, -1, "a", -1), 0);
  EXPECT_EQ(GetLastError(), kInvalidParameter);
}

// ---------------------------------------------------------------------------------------
// LCMapStringA: case-blind sort keys. Their bytes differ between Windows and our layer;
// what must hold on both is that comparing two keys byte by byte orders the strings as
// CompareStringA with NORM_IGNORECASE does, equal keys exactly for equal strings.

const DWORD kCaseBlindSortKey = LCMAP_SORTKEY | NORM_IGNORECASE;

// The case-blind sort key of `text` (`count` as for CompareStringA), with its final 0.
std::string SortKey(const char* text, int count) {
  SetLastError(kSentinelError);
  // With no destination and a size of 0 the call only reports how many bytes the key needs. The
  // second call must then return the same number.
  const int size = LCMapStringA(LOCALE_USER_DEFAULT, kCaseBlindSortKey, text, count, nullptr, 0);
  EXPECT_GT(size, 0) << "the size of a key: last error " << GetLastError();
  // Without a usable size there is nothing to allocate. The failure is already recorded, and the
  // empty key lets the calling test go on.
  if (size <= 0) return std::string();
  // The filling is not zero, so a byte that the call leaves unwritten is not taken for the key's
  // final 0.
  std::string key(static_cast<std::size_t>(size), '\x7F');
  EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, kCaseBlindSortKey, text, count, &key[0], size), size)
      << "last error " << GetLastError();
  return key;
}

// -1, 0 or 1: the order of two sort keys compared byte by byte, as unsigned bytes.
int KeyOrder(const std::string& a, const std::string& b) {
  // memcmp compares bytes as unsigned values, so 0xE9 ranks above 0x65, which a signed char
  // comparison would turn round. Only the common length is compared, so neither key is read past
  // its end.
  const int bytes = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (bytes != 0) return bytes < 0 ? -1 : 1;
  // With the common part equal, the shorter key comes first.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// -1, 0 or 1 as CompareStringA with NORM_IGNORECASE orders `a` and `b` (2 when it fails).
int CaseBlindOrder(const char* a, int countA, const char* b, int countB) {
  const int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, countA, b, countB);
  // CSTR_EQUAL is 2, so the results 1, 2 and 3 become -1, 0 and 1. A failure becomes 2, which
  // KeyOrder does not return, so it shows as a mismatch in every comparison, also when negated.
  return result == 0 ? 2 : result - CSTR_EQUAL;
}

TEST(LCMapStringA, SortKeysOfEverySingleByteOrderAsCompareStringA) {
  std::vector<std::string> texts;
  std::vector<std::string> keys;
  // Starts at 1 because a byte 0 would be the terminator of an empty text when the count is -1.
  for (int c = 1; c < 256; ++c) {
    texts.push_back(std::string(1, static_cast<char>(c)));
    keys.push_back(SortKey(texts.back().c_str(), -1));
  }
  int mismatches = 0;
  std::ostringstream shown;
  // Each pair is compared in both orders and each text with itself, 255 * 255 = 65025 comparisons,
  // so keys that order only one way round are found too. The keys are built once beforehand and
  // not once for each pair.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = 0; j < texts.size(); ++j) {
      const int expected = CaseBlindOrder(texts[i].c_str(), -1, texts[j].c_str(), -1);
      const int actual = KeyOrder(keys[i], keys[j]);
      if (actual == expected) continue;
      // The count goes on past 10 while the message stops growing. Index i stands for byte i + 1,
      // as the texts start at byte 1.
      if (++mismatches <= 10)
        shown << "\n  0x" << std::hex << i + 1 << " and 0x" << j + 1 << std::dec
              << ": CompareStringA " << expected << ", keys " << actual;
    }
  }
  EXPECT_EQ(mismatches, 0) << "pairs whose keys order otherwise (the first 10):" << shown.str();
}

TEST(LCMapStringA, SortKeysOfTextOrderAsCompareStringA) {
  // The rows hold no expected order: CompareStringA supplies it on the platform at hand. Pairs
  // that Windows and the layer may order differently can therefore stand here too.
  const struct {
    const char* comment;
    const char* a;
    int countA;
    const char* b;
    int countB;
  } cases[] = {
      {"same name", "docs/readme.txt", -1, "docs/readme.txt", -1},
      {"ASCII case", "Maps/E1M1.BSP", -1, "maps/e1m1.bsp", -1},
      {"Latin-1 case", "\xC0\xC9\xDE", -1, "\xE0\xE9\xFE", -1},
      {"S, OE, Z with caron and Y diaeresis", "\x8A\x8C\x8E\x9F", -1, "\x9A\x9C\x9E\xFF", -1},
      {"an accent is no case", "caf\xE9", -1, "CAFE", -1},
      {"the multiplication and division signs", "a\xD7" "b", -1, "A\xF7" "B", -1},
      {"a soft hyphen weighs nothing", "a\xAD" "b", -1, "AB", -1},
      {"only soft hyphens", "\xAD\xAD", -1, "", -1},
      {"a real hyphen counts", "a-b", -1, "ab", -1},
      {"hyphen and underscore", "a-b", -1, "a_b", -1},
      {"a space counts", "a b", -1, "ab", -1},
      {"ae ligature", "\xE6on", -1, "AEON", -1},
      {"oe ligature", "\x8C" "uvre", -1, "oeuvre", -1},
      {"sharp s", "Stra\xDF" "e", -1, "STRASSE", -1},
      {"thorn", "\xDE" "orn", -1, "thorn", -1},
      {"modifier circumflex", "a\x88", -1, "A^", -1},
      {"a prefix", "docs/a", -1, "DOCS/A.txt", -1},
      {"different directories", "docs/z.txt", -1, "img/a.txt", -1},
      {"digits", "file10", -1, "FILE9", -1},
      {"a digit and a letter", "1", -1, "a", -1},
      {"a count shorter than the text", "abc", 2, "AB", -1},
      {"a zero inside a counted string", "a\0b", 3, "AB", -1},
  };
  for (const auto& c : cases) {
    const std::string keyA = SortKey(c.a, c.countA);
    const std::string keyB = SortKey(c.b, c.countB);
    const int order = CaseBlindOrder(c.a, c.countA, c.b, c.countB);
    EXPECT_EQ(KeyOrder(keyA, keyB), order) << c.comment;
    // The swapped comparison must give the opposite sign, and for equal keys 0 again.
    EXPECT_EQ(KeyOrder(keyB, keyA), -order) << c.comment << ", the other way round";
  }
}

TEST(LCMapStringA, SortKeyEndsInAZeroAndNeedsRoomForIt) {
  const char* const text = "Docs/ReadMe.txt";
  SetLastError(kSentinelError);
  const int size = LCMapStringA(LOCALE_USER_DEFAULT, kCaseBlindSortKey, text, -1, nullptr, 0);
  // More than 1, since a key of one byte would hold nothing but its final 0.
  ASSERT_GT(size, 1) << "last error " << GetLastError();
  EXPECT_EQ(GetLastError(), kSentinelError) << "a success leaves the last error";
  // The 4 bytes behind the key keep their 'x' unless the call writes past the size it was given.
  std::vector<char> buffer(static_cast<std::size_t>(size) + 4, 'x');
  EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, kCaseBlindSortKey, text, -1, buffer.data(), size),
            size);
  EXPECT_EQ(buffer[static_cast<std::size_t>(size) - 1], '\0') << "the key's final 0 is counted";
  EXPECT_EQ(std::string(buffer.data() + size, 4), "xxxx") << "nothing is written behind the key";
  SetLastError(kSentinelError);
  EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, kCaseBlindSortKey, text, -1, buffer.data(), size - 1),
            0);
  EXPECT_EQ(GetLastError(), kInsufficientBuffer) << "one byte short";
}

TEST(LCMapStringA, RefusesAMissingOrEmptySource) {
  char buffer[64];
  const struct {
    const char* comment;
    const char* source;
    int count;
    char* destination;
    int size;
  } cases[] = {
      // (A null destination with a size is not asked: Wine writes through it.)
      {"a null source", nullptr, -1, buffer, sizeof buffer},
      {"a source of 0 bytes", "abc", 0, buffer, sizeof buffer},
  };
  // Both rows give a valid buffer of 64 bytes, so the source alone is the reason for the refusal.
  // A count of 0 is refused here, whereas CompareStringA accepts it as an empty text.
  for (const auto& c : cases) {
    SetLastError(kSentinelError);
    EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, kCaseBlindSortKey, c.source, c.count,
                           c.destination, c.size),
              0)
        << c.comment;
    EXPECT_EQ(GetLastError(), kInvalidParameter) << c.comment;
  }
}

}  // namespace
}  // namespace platform_test
