/*
 * Tests DecodeUtf8 on text that starts with valid UTF-8 and on text that does not. Valid cases
 * check the first character's byte length and code point at each encoded length's bounds. Refused
 * cases check that 0 comes back and *cp is left alone.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace pronix::base {
namespace {

using namespace std::string_view_literals;

TEST(DecodeUtf8, ReadsOneCharacter) {
  struct Case {
    std::string_view s;
    std::size_t length;
    char32_t cp;
  } cases[] = {
      {"a", 1, U'a'},
      {"\0x"sv, 1, 0},
      {"\x7f", 1, 0x7f},
      {"\u0080", 2, 0x80},
      {"\u00e9t\u00e9", 2, 0xe9},
      {"\u07ff", 2, 0x7ff},
      {"\u0800", 3, 0x800},
      {"\ud7ff", 3, 0xd7ff},
      {"\ue000", 3, 0xe000},
      {"\uffff", 3, 0xffff},
      {"\U00010000", 4, 0x10000},
      {"\U0010ffff", 4, 0x10ffff},
  };
  for (const Case& c : cases) {
    // 0xfffd is a sentinel: a decoded case must overwrite it, so a call that writes nothing is
    // caught.
    char32_t cp = 0xfffd;
    EXPECT_EQ(DecodeUtf8(c.s, &cp), c.length) << c.s;
    EXPECT_EQ(cp, c.cp) << c.s;
  }
}

TEST(DecodeUtf8, RefusesWhatIsNotUtf8) {
  for (const std::string_view s :
       {""sv, "\x80"sv, "\xbf"sv, "\xc0\xaf"sv, "\xc1\xbf"sv, "\xe0\x80\xaf"sv,
        "\xf0\x80\x80\xaf"sv, "\xed\xa0\x80"sv, "\xed\xbf\xbf"sv,
        "\xf4\x90\x80\x80"sv, "\xf5\x80\x80\x80"sv, "\xff"sv, "\xe2\x80"sv,
        "\xe2\x80x"sv, "\xc3"sv, "\xf0\x9f\x98"sv}) {
    char32_t cp = 0xfffd;
    EXPECT_EQ(DecodeUtf8(s, &cp), 0u) << ::testing::PrintToString(s);
    // Refusal must not write *cp, so the sentinel survives.
    EXPECT_EQ(cp, char32_t{0xfffd});
  }
}

}  // namespace
}  // namespace pronix::base
