// Names in the ANSI code page at the file system: the conversions of the POSIX layer.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/ansi_names.h"

namespace {

using posix_layer::AnsiToUtf8;
using posix_layer::Utf8ToAnsi;

TEST(AnsiNames, EveryByteComesBackFromUtf8) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  std::string back;
  ASSERT_TRUE(Utf8ToAnsi(AnsiToUtf8(all), &back));
  EXPECT_EQ(back, all);
}

TEST(AnsiNames, Utf8WithoutAnAnsiFormIsRefused) {
  const struct {
    const char* comment;
    const char* utf8;
  } cases[] = {
      {"a raw Latin-1 byte, not UTF-8", "caf\xE9"},
      {"a stray continuation byte", "\x80"},
      {"a cut two-byte sequence", "caf\xC3"},
      {"a cut three-byte sequence", "\xE2\x82"},
      {"an overlong '/'", "a\xC0\xAF" "b"},
      {"an overlong three-byte '/'", "a\xE0\x80\xAF" "b"},
      {"a surrogate", "\xED\xA0\x80"},
      {"a byte that UTF-8 never uses", "\xFF"},
      {"a macron: no best fit to 'a'", "\xC4\x81"},
      {"a C1 control that the code page gives no byte", "\xC2\x80"},
      {"a CJK character", "\xE4\xB8\xAD"},
      {"beyond the Basic Multilingual Plane", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    std::string ansi = "untouched";
    EXPECT_FALSE(Utf8ToAnsi(c.utf8, &ansi)) << c.comment;
    EXPECT_EQ(ansi, "untouched") << c.comment;
  }
}

}  // namespace
