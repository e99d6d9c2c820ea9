#include "flag/parse_int.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace flag {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

struct IntCase {
  std::string_view text;
  IntError error;
  std::int64_t value;  // only looked at when error is kNone
};

void PrintTo(const IntCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.text));
}

class ParseInt64Test : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseInt64Test, ReadsValueOrReportsFirstProblem) {
  const IntCase& c = GetParam();
  // A sentinel that no case yields shows whether an error left *out alone.
  constexpr std::int64_t kSentinel = 0x5a5a5a5a;
  std::int64_t out = kSentinel;
  EXPECT_EQ(ParseInt64(c.text, &out), c.error);
  EXPECT_EQ(out, c.error == IntError::kNone ? c.value : kSentinel);
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseInt64Test,
    ::testing::Values(
        IntCase{"0", IntError::kNone, 0}, IntCase{"-0", IntError::kNone, 0},
        IntCase{"+0", IntError::kNone, 0}, IntCase{"7", IntError::kNone, 7},
        IntCase{"+2", IntError::kNone, 2}, IntCase{"-3", IntError::kNone, -3},
        IntCase{"1234567890", IntError::kNone, 1234567890},
        IntCase{"010", IntError::kNone, 8}, IntCase{"00", IntError::kNone, 0},
        IntCase{"-017", IntError::kNone, -15},
        IntCase{"0x3", IntError::kNone, 3}, IntCase{"0X3", IntError::kNone, 3},
        IntCase{"0xfF", IntError::kNone, 255},
        IntCase{"-0x10", IntError::kNone, -16},
        IntCase{"0x0", IntError::kNone, 0},
        IntCase{"9223372036854775807", IntError::kNone, kMax},
        IntCase{"-9223372036854775808", IntError::kNone, kMin},
        IntCase{"0x7fffffffffffffff", IntError::kNone, kMax},
        IntCase{"-0x8000000000000000", IntError::kNone, kMin},
        IntCase{"0777777777777777777777", IntError::kNone, kMax},
        IntCase{"-01000000000000000000000", IntError::kNone, kMin},
        // Leading zeros do not count towards the magnitude.
        IntCase{"0x00000000000000000000001", IntError::kNone, 1}));

INSTANTIATE_TEST_SUITE_P(
    Syntax, ParseInt64Test,
    ::testing::Values(IntCase{"", IntError::kSyntax, 0},
                      IntCase{"+", IntError::kSyntax, 0},
                      IntCase{"-", IntError::kSyntax, 0},
                      IntCase{"0x", IntError::kSyntax, 0},
                      IntCase{"0X", IntError::kSyntax, 0},
                      IntCase{"-0x", IntError::kSyntax, 0},
                      IntCase{"08", IntError::kSyntax, 0},
                      IntCase{"019", IntError::kSyntax, 0},
                      IntCase{"0b11", IntError::kSyntax, 0},
                      IntCase{"0o7", IntError::kSyntax, 0},
                      IntCase{"1_000", IntError::kSyntax, 0},
                      IntCase{"0x_1", IntError::kSyntax, 0},
                      IntCase{"3.0", IntError::kSyntax, 0},
                      IntCase{"1e3", IntError::kSyntax, 0},
                      IntCase{"0xg", IntError::kSyntax, 0},
                      IntCase{"12a", IntError::kSyntax, 0},
                      IntCase{" 1", IntError::kSyntax, 0},
                      IntCase{"1 ", IntError::kSyntax, 0},
                      IntCase{"++1", IntError::kSyntax, 0},
                      IntCase{"+-1", IntError::kSyntax, 0},
                      IntCase{"--1", IntError::kSyntax, 0},
                      IntCase{"0x-1", IntError::kSyntax, 0},
                      IntCase{"-r", IntError::kSyntax, 0},
                      IntCase{std::string_view("1\0", 2), IntError::kSyntax, 0},
                      // Nineteen digits still fit, so the letter is met first.
                      IntCase{"1844674407370955161x", IntError::kSyntax, 0},
                      IntCase{"a99999999999999999999", IntError::kSyntax, 0}));

INSTANTIATE_TEST_SUITE_P(
    Range, ParseInt64Test,
    ::testing::Values(
        IntCase{"9223372036854775808", IntError::kRange, 0},
        IntCase{"-9223372036854775809", IntError::kRange, 0},
        IntCase{"18446744073709551615", IntError::kRange, 0},
        IntCase{"-18446744073709551615", IntError::kRange, 0},
        IntCase{"18446744073709551616", IntError::kRange, 0},
        IntCase{"0x8000000000000000", IntError::kRange, 0},
        IntCase{"0xffffffffffffffff", IntError::kRange, 0},
        IntCase{"0x10000000000000000", IntError::kRange, 0},
        IntCase{"01777777777777777777777", IntError::kRange, 0},
        IntCase{"02000000000000000000000", IntError::kRange, 0},
        // The overflow happens before the stray character is reached.
        IntCase{"99999999999999999999a", IntError::kRange, 0},
        IntCase{"18446744073709551616x", IntError::kRange, 0},
        IntCase{"0x10000000000000000g", IntError::kRange, 0}));

TEST(IntErrorTextTest, NamesEachReason) {
  EXPECT_EQ(IntErrorText(IntError::kSyntax), "parse error");
  EXPECT_EQ(IntErrorText(IntError::kRange), "value out of range");
}

}  // namespace
}  // namespace flag
