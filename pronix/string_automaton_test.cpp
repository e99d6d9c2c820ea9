#include "pronix/string_automaton.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace pronix {
namespace {

bool HoldsOne(std::string_view text, const std::vector<std::string_view>& of) {
  for (const std::string_view s : of) {
    if (text.find(s) != std::string_view::npos) return true;
  }
  return false;
}

// Every text of one character of alphabets[i] at each place i.
void EachText(const std::vector<std::string_view>& alphabets,
              const auto& visit) {
  std::string text(alphabets.size(), '\0');
  auto fill = [&](auto& self, std::size_t at) -> void {
    if (at == alphabets.size()) {
      visit(text);
      return;
    }
    for (const char c : alphabets[at]) {
      text[at] = c;
      self(self, at + 1);
    }
  };
  fill(fill, 0);
}

struct Case {
  std::vector<std::string_view> strings;
  std::vector<std::string_view> alphabets;
};

// Strings that share prefixes and suffixes, that hold one another, and
// repeat, over alphabets that reach them and that cannot.
const Case kCases[] = {
    {{"ab"}, {"ab", "ab", "ab", "ab"}},
    {{"a", "b"}, {"abc", "abc", "abc"}},
    {{"aba", "bab", "ab"}, {"ab", "abc", "ab", "abc", "ab"}},
    {{"he", "she", "his", "hers"}, {"hers", "hers", "hers", "hers", "hers"}},
    {{"aaa", "aa", "aaa"}, {"ab", "ab", "ab", "ab", "ab", "ab"}},
    {{"cab", "abc", "bca"}, {"abc", "abc", "abc", "abc", "abc"}},
    {{"zz"}, {"ab", "ab", "ab"}},
    {{"c"}, {"abc"}},
    // A string inside another's beginning: "b" ends at the state of "ab".
    {{"abc", "b"}, {"abc", "abc", "abc", "abc"}},
    {{"bcab", "ca", "a"}, {"bc", "bc", "abc", "abc", "abc"}},
};

TEST(StringAutomaton, FindsWhatASearchOfEachStringFinds) {
  for (const Case& c : kCases) {
    const StringAutomaton automaton(c.strings, "abcehirsz");
    EachText(c.alphabets, [&](const std::string& text) {
      EXPECT_EQ(automaton.Contains(text), HoldsOne(text, c.strings))
          << "\"" << text << "\" with " << c.strings.size() << " strings";
    });
  }
}

TEST(StringAutomaton, CountsTheTextsThatHoldNoString) {
  for (const Case& c : kCases) {
    const StringAutomaton automaton(c.strings, "abcehirsz");
    std::uint64_t left = 0;
    std::uint64_t all = 0;
    EachText(c.alphabets, [&](const std::string& text) {
      ++all;
      if (!HoldsOne(text, c.strings)) ++left;
    });
    // The whole run as a head, and as a head with a last alphabet
    // repeated as the tail.
    const Tally tally = automaton.Count(c.alphabets, "", 0);
    EXPECT_EQ(tally.exact, left) << c.strings.front();
    EXPECT_EQ(tally.scaled, left);
    EXPECT_EQ(tally.exponent, 0);
    EXPECT_EQ(tally.all, left == all);
    const std::vector<std::string_view> head(c.alphabets.begin(),
                                             c.alphabets.end() - 1);
    const Tally tailed = automaton.Count(head, c.alphabets.back(), 1);
    EXPECT_EQ(tailed.exact, left);
    EXPECT_EQ(tailed.all, left == all);
  }
}

TEST(StringAutomaton, CountsALongTailStepByStepWhereItLosesTexts) {
  // "00" is lost at every place: the texts of n digits without two zeros
  // side by side follow a(n) = 9 a(n - 1) + 9 a(n - 2).
  const std::vector<std::string_view> strings = {"00"};
  const StringAutomaton automaton(strings, "0123456789");
  std::uint64_t before = 1, now = 10;  // 0 and 1 digits
  for (std::uint64_t n = 2; n <= 19; ++n) {
    const std::uint64_t next = 9 * now + 9 * before;
    before = now;
    now = next;
    const Tally tally = automaton.Count({}, "0123456789", n);
    EXPECT_EQ(tally.exact, now) << n;
    EXPECT_EQ(tally.steady, 0u);
  }
}

TEST(StringAutomaton, ASteadyTailIsAFactorPerPlace) {
  // No string holds a digit: after the first digit every place multiplies
  // by 10, with nothing left to step through.
  const std::vector<std::string_view> strings = {"ab", "ba"};
  const StringAutomaton automaton(strings, "ab0123456789");
  const std::vector<std::string_view> head = {"ab", "ab", "ab"};
  const Tally tally = automaton.Count(head, "0123456789", 1'000'000'000);
  EXPECT_EQ(tally.exact, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(tally.scaled, 2u * 100);  // "aaa" or "bbb", two digits
  EXPECT_EQ(tally.steady, 1'000'000'000u - 2);
  EXPECT_FALSE(tally.all);
  const Tally short_tail = automaton.Count(head, "0123456789", 5);
  EXPECT_EQ(short_tail.exact, 2u * 100'000);
}

TEST(StringAutomaton, ScalesCountsPastSixtyFourBitsToTheirLeadingBits) {
  // 19^30 texts less those with "aa": the scaled count against a double's
  // own count, which rounds each step to 53 bits.
  const std::vector<std::string_view> strings = {"aa"};
  const std::string_view alphabet = "abcdefghijklmnopqrs";
  const StringAutomaton automaton(strings, alphabet);
  double with_a = 0, without_a = 1;  // texts ending in a, and not
  for (int n = 1; n <= 30; ++n) {
    const double next_with_a = without_a;
    without_a = 18 * (with_a + without_a);
    with_a = next_with_a;
  }
  const Tally tally = automaton.Count({}, alphabet, 30);
  EXPECT_EQ(tally.exact, std::numeric_limits<std::uint64_t>::max());
  EXPECT_GT(tally.exponent, 0);
  const double counted = std::ldexp(static_cast<double>(tally.scaled),
                                    static_cast<int>(tally.exponent));
  EXPECT_NEAR(counted / (with_a + without_a), 1, 1e-12);
}

TEST(StringAutomaton, ManyRandomStringsAgreeWithASearch) {
  std::mt19937_64 engine(7);
  std::vector<std::string> strings;
  for (int i = 0; i < 300; ++i) {
    std::string s;
    const auto length = 1 + engine() % 4;
    for (std::uint64_t k = 0; k < length; ++k) {
      s += static_cast<char>('a' + engine() % 4);
    }
    strings.push_back(s);
  }
  const std::vector<std::string_view> views(strings.begin(), strings.end());
  const StringAutomaton automaton(views, "abcd");
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (int k = 0; k < 12; ++k) text += static_cast<char>('a' + engine() % 4);
    EXPECT_EQ(automaton.Contains(text), HoldsOne(text, views)) << text;
  }
}

}  // namespace
}  // namespace pronix
