/*
 * Checks ParseInt64 on fixed texts in three groups: accepted values, syntax errors and range
 * errors. Each case compares the ok flag and the exact message. A sentinel shows that *out changes
 * only on success and then holds the expected value.
 */
#include "flag/parse_int.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace pronix::flag {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
// An empty expected message marks a case as accepted.
constexpr std::string_view kOk = "";
constexpr std::string_view kSyntax = "parse error";
constexpr std::string_view kRange = "value out of range";

struct IntCase {
  std::string_view text;
  // Also decides whether value or the sentinel is expected in out.
  std::string_view error;  // the message; empty when the text is accepted
  std::int64_t value;      // only looked at when accepted
};

void PrintTo(const IntCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.text));
}

class ParseInt64Test : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseInt64Test, ReadsValueOrReportsFirstProblem) {
  const IntCase& c = GetParam();
  // A sentinel that no case yields shows whether an error left *out alone.
  constexpr std::int64_t kSentinel = 0x5a5a5a5a;
  // Set before each call, so a value left behind by another case cannot hide a write on error.
  std::int64_t out = kSentinel;
  const Error err = ParseInt64(c.text, &out);
  EXPECT_EQ(err.ok(), c.error.empty());
  EXPECT_EQ(err.message(), c.error);
  // On error, out must still be the sentinel.
  EXPECT_EQ(out, c.error.empty() ? c.value : kSentinel);
}

// Each radix reaches both int64 bounds. For example, "-017" is -(1*8+7) = -15, and "0xfF" mixes
// letter cases for 255.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseInt64Test,
    ::testing::Values(IntCase{"0", kOk, 0}, IntCase{"-0", kOk, 0},
                      IntCase{"+0", kOk, 0}, IntCase{"7", kOk, 7},
                      IntCase{"+2", kOk, 2}, IntCase{"-3", kOk, -3},
                      IntCase{"1234567890", kOk, 1234567890},
                      IntCase{"010", kOk, 8}, IntCase{"00", kOk, 0},
                      IntCase{"-017", kOk, -15}, IntCase{"0x3", kOk, 3},
                      IntCase{"0X3", kOk, 3}, IntCase{"0xfF", kOk, 255},
                      IntCase{"-0x10", kOk, -16}, IntCase{"0x0", kOk, 0},
                      IntCase{"9223372036854775807", kOk, kMax},
                      IntCase{"-9223372036854775808", kOk, kMin},
                      IntCase{"0x7fffffffffffffff", kOk, kMax},
                      IntCase{"-0x8000000000000000", kOk, kMin},
                      IntCase{"0777777777777777777777", kOk, kMax},
                      IntCase{"-01000000000000000000000", kOk, kMin},
                      // Leading zeros do not count towards the magnitude.
                      IntCase{"0x00000000000000000000001", kOk, 1}));

// Includes an embedded NUL, built with an explicit length because a literal would stop at it. A
// sign or "0x" with no digits after it is also a syntax error.
INSTANTIATE_TEST_SUITE_P(
    Syntax, ParseInt64Test,
    ::testing::Values(IntCase{"", kSyntax, 0}, IntCase{"+", kSyntax, 0},
                      IntCase{"-", kSyntax, 0}, IntCase{"0x", kSyntax, 0},
                      IntCase{"0X", kSyntax, 0}, IntCase{"-0x", kSyntax, 0},
                      IntCase{"08", kSyntax, 0}, IntCase{"019", kSyntax, 0},
                      IntCase{"0b11", kSyntax, 0}, IntCase{"0o7", kSyntax, 0},
                      IntCase{"1_000", kSyntax, 0}, IntCase{"0x_1", kSyntax, 0},
                      IntCase{"3.0", kSyntax, 0}, IntCase{"1e3", kSyntax, 0},
                      IntCase{"0xg", kSyntax, 0}, IntCase{"12a", kSyntax, 0},
                      IntCase{" 1", kSyntax, 0}, IntCase{"1 ", kSyntax, 0},
                      IntCase{"++1", kSyntax, 0}, IntCase{"+-1", kSyntax, 0},
                      IntCase{"--1", kSyntax, 0}, IntCase{"0x-1", kSyntax, 0},
                      IntCase{"-r", kSyntax, 0},
                      IntCase{std::string_view("1\0", 2), kSyntax, 0},
                      // Nineteen digits still fit, so the letter is met first.
                      IntCase{"1844674407370955161x", kSyntax, 0},
                      IntCase{"a99999999999999999999", kSyntax, 0}));

// "18446744073709551615" fits in 64 unsigned bits but not in int64, so it fails at the final
// signed check rather than in the digit loop. The last three rows overflow before their stray
// letter is reached.
INSTANTIATE_TEST_SUITE_P(
    Range, ParseInt64Test,
    ::testing::Values(
        IntCase{"9223372036854775808", kRange, 0},
        IntCase{"-9223372036854775809", kRange, 0},
        IntCase{"18446744073709551615", kRange, 0},
        IntCase{"-18446744073709551615", kRange, 0},
        IntCase{"18446744073709551616", kRange, 0},
        IntCase{"0x8000000000000000", kRange, 0},
        IntCase{"0xffffffffffffffff", kRange, 0},
        IntCase{"0x10000000000000000", kRange, 0},
        IntCase{"01777777777777777777777", kRange, 0},
        IntCase{"02000000000000000000000", kRange, 0},
        // The overflow happens before the stray character is reached.
        IntCase{"99999999999999999999a", kRange, 0},
        IntCase{"18446744073709551616x", kRange, 0},
        IntCase{"0x10000000000000000g", kRange, 0}));

}  // namespace
}  // namespace pronix::flag
