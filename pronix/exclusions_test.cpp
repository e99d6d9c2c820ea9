/*
 * Compares the figures of exclusion lists with an enumeration model from exclusions_testing, first
 * on small shapes and on shapes with negative counts. Further tests check that lists excluding
 * nothing give exactly the plain figures and draws. Others check that Word and Words skip excluded
 * words while using the engine as the plain draw does, and that distinct draws cover the pool.
 * Chi-square checks confirm the promised chances. The remaining tests check each refusal message,
 * that outputs stay untouched on refusal, how strings are validated and kept, and that figures are
 * cached once per shape.
 */
#include "pronix/exclusions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pronix/exclusions_testing.hpp"
#include "pronix/private.hpp"
#include "pronix/pronix.hpp"
#include "testing/chi_square.hpp"

namespace pronix {
namespace {

using testing_exclusions::Enumerate;
using testing_exclusions::ExpectFiguresOfTheModel;
using testing_exclusions::HoldsOne;
using testing_exclusions::Model;
using testing_exclusions::Of;

// The engine range declared by Untouchable, and the saturated pool of huge shapes.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// An engine that must not be drawn from: a draw fails the test and throws,
// so that a loop of draws ends.
struct Untouchable {
  using result_type = std::uint64_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return kMax; }
  result_type operator()() {
    // ADD_FAILURE records the failure even if a caller catches the exception.
    ADD_FAILURE() << "drawn from";
    throw std::logic_error("drawn from");
  }
};

TEST(Exclusions, FiguresAreThoseOfTheWordsLeftCountedOneByOne) {
  // The negative counts check that shapes are normalized before they are counted.
  const Shape shapes[] = {{0, 0}, {0, 1}, {0, 3}, {1, 0},  {1, 1}, {2, 0},
                          {2, 2}, {3, 0}, {3, 2}, {-1, 2}, {3, -4}};
  ExpectFiguresOfTheModel(shapes);
}

TEST(Exclusions, ThatExcludeNothingGiveTheFiguresOfNoList) {
  // The empty list, one of strings no word holds, and one that holds none
  // of these shapes' words (no word of 2 letters has 3).
  const Exclusions lists[] = {Exclusions{}, Of({"w", "ux", "1a", "aa"}),
                              Of({"bab"})};
  const Shape shapes[] = {{}, {2, 5}, {2, 0}, {0, 0}, {0, 7}, {0, 13}};
  for (const Exclusions& list : lists) {
    for (const Shape shape : shapes) {
      // Shape{} has 3 letters, as the messages further down show, so its words can hold "bab";
      // that pair is skipped.
      if (shape.letters == 3 && &list == &lists[2]) continue;
      EXPECT_EQ(PoolSize(shape, list), PoolSize(shape));
      double bits = 0;
      ASSERT_TRUE(EntropyBits(shape, list, &bits).ok());
      EXPECT_EQ(bits, EntropyBits(shape));
      ASSERT_TRUE(MinEntropyBits(shape, list, &bits).ok());
      EXPECT_EQ(bits, MinEntropyBits(shape));
      std::uint64_t with = 0, without = 0;
      EXPECT_EQ(PhraseWords(64, shape, list, &with).ok(),
                PhraseWords(64, shape, &without).ok());
      EXPECT_EQ(with, without);
    }
  }
  // None of those strings fits a word, so the list was never built.
  EXPECT_EQ(internal::ExclusionList::Of(lists[1]), nullptr);  // nothing kept
}

TEST(Exclusions, LargeShapesAreCountedWithoutTheirPool) {
  const Exclusions list = Of({"69", "666", "ass", "sex", "x"});
  // 6 letters and 1,000 digits: the digits without "69" or "666".
  double bits = 0;
  ASSERT_TRUE(EntropyBits(Shape{6, 1000}, list, &bits).ok());
  // Every digit string without a 6 is left, 9^1000 of them, and the letters add more bits still.
  EXPECT_GT(bits, 1000 * std::log2(9.0));
  EXPECT_LT(bits, EntropyBits(Shape{6, 1000}));
  EXPECT_EQ(PoolSize(Shape{6, 1000}, list), kMax);
  // Without letters, every word left is alike.
  const Exclusions nines = Of({"0", "1", "2", "3", "4", "5", "6", "7"});
  ASSERT_TRUE(EntropyBits(Shape{0, 1000}, nines, &bits).ok());
  // Only 8s and 9s are left, 2^1000 words all alike, so both figures are 1000 bits.
  EXPECT_NEAR(bits, 1000, 1e-9);
  ASSERT_TRUE(MinEntropyBits(Shape{0, 1000}, nines, &bits).ok());
  EXPECT_NEAR(bits, 1000, 1e-9);
  // 2^63 words left still fit in the pool exactly.
  EXPECT_EQ(PoolSize(Shape{0, 63}, nines), std::uint64_t{1} << 63);
}

TEST(Exclusions, WordSkipsTheExcludedWordsOfWord) {
  const std::vector<std::string_view> strings = {"ka", "69", "o1", "x", "y"};
  const Exclusions list = Of(strings);
  for (const Shape shape : {Shape{}, Shape{6, 4}, Shape{0, 2}, Shape{1, 1}}) {
    // Engines with the same seed, one for the plain words and one for the list.
    std::mt19937_64 plain(11), with_list(11);
    std::vector<std::string> expected;
    while (expected.size() < 1000) {
      std::string w = Word(shape, plain);
      // The plain words with the excluded ones filtered out, the sequence the list must reproduce.
      if (!HoldsOne(w, strings)) expected.push_back(std::move(w));
    }
    for (const std::string& w : expected) {
      std::string got;
      ASSERT_TRUE(Word(shape, list, with_list, &got).ok());
      ASSERT_EQ(got, w) << shape.letters << " " << shape.digits;
    }
    // Both engines took the same draws.
    EXPECT_EQ(plain(), with_list());
    // Words is Word's words in order.
    std::mt19937_64 again(11);
    std::vector<std::string> words;
    ASSERT_TRUE(Words(shape, list, expected.size(), again, &words).ok());
    EXPECT_EQ(words, expected);
  }
}

TEST(Exclusions, WithNothingExcludedDrawAsWithoutAList) {
  // "bab" needs 3 letters, so it excludes nothing of shape {2, 3}, and every draw must match the
  // plain one.
  const Exclusions lists[] = {Exclusions{}, Of({"bab"})};
  for (const Exclusions& list : lists) {
    std::mt19937_64 a(3), b(3);
    for (int i = 0; i < 100; ++i) {
      std::string w;
      ASSERT_TRUE(Word(Shape{2, 3}, list, a, &w).ok());
      EXPECT_EQ(w, Word(Shape{2, 3}, b));
    }
    std::vector<std::string> with, without;
    // A list that leaves everything must also give the same distinct words.
    ASSERT_TRUE(UniqueWords(Shape{2, 3}, list, 5000, a, &with).ok());
    ASSERT_TRUE(UniqueWords(Shape{2, 3}, 5000, b, &without).ok());
    EXPECT_EQ(with, without);
    std::string phrase;
    ASSERT_TRUE(Phrase(64, Shape{2, 3}, list, "-", a, &phrase).ok());
    std::string plain;
    ASSERT_TRUE(Phrase(64, Shape{2, 3}, "-", b, &plain).ok());
    EXPECT_EQ(phrase, plain);
  }
}

TEST(Exclusions, UniqueWordsAreDistinctWordsLeft) {
  const std::vector<std::string_view> strings = {"a", "69", "00"};
  const Exclusions list = Of(strings);
  std::mt19937_64 engine(5);
  for (const Shape shape : {Shape{2, 2}, Shape{3, 1}, Shape{0, 3}}) {
    const std::uint64_t left = PoolSize(shape, list);
    std::vector<std::string> words;
    // Asking for exactly the pool left must return each word left once.
    ASSERT_TRUE(UniqueWords(shape, list, left, engine, &words).ok());
    ASSERT_EQ(words.size(), left);
    const std::set<std::string> distinct(words.begin(), words.end());
    EXPECT_EQ(distinct.size(), left);
    for (const std::string& w : words) EXPECT_FALSE(HoldsOne(w, strings)) << w;
    const Model model = Enumerate(shape, strings, true);
    for (const auto& [word, p] : model.chances) {
      // Every word the model says is left was drawn.
      EXPECT_TRUE(distinct.count(word)) << word;
    }
  }
}

// Word's words left keep their chances relative to each other: each side
// of the coin's words alike, and a side as often as its share says; the
// first word of UniqueWords alike over all that is left.
TEST(Exclusions, DrawTheWordsLeftAsPromised) {
  const std::vector<std::string_view> strings = {"a", "b1", "z", "y", "9"};
  const Exclusions list = Of(strings);
  const Shape shape{1, 1};
  const Model model = Enumerate(shape, strings, true);
  std::vector<std::string> consonant_first, vowel_first;
  for (const auto& [word, p] : model.chances) {
    (std::string_view("aeioy").find(word[0]) == std::string_view::npos
         ? consonant_first
         : vowel_first)
        .push_back(word);
  }
  std::map<std::string, long> drawn;
  std::mt19937_64 engine(17);
  constexpr long kDraws = 100'000;
  for (long i = 0; i < kDraws; ++i) {
    std::string w;
    ASSERT_TRUE(Word(shape, list, engine, &w).ok());
    ++drawn[w];
  }
  double vowel_share = 0;
  for (const std::string& w : vowel_first) vowel_share += model.chances.at(w);
  for (const auto* side : {&consonant_first, &vowel_first}) {
    std::vector<long> counts;
    long total = 0;
    for (const std::string& w : *side) {
      counts.push_back(drawn[w]);
      total += drawn[w];
    }
    // Within a side, the words left come about equally often.
    EXPECT_LT(harness::ChiSquare(counts),
              harness::ChiSquareLimit(counts.size()));
    if (side == &vowel_first) {
      // Within 4 standard deviations of the binomial count.
      const double expected = vowel_share * kDraws;
      const double sd = std::sqrt(expected * (1 - vowel_share));
      EXPECT_NEAR(static_cast<double>(total), expected, 4 * sd);
    }
  }
  std::map<std::string, long> first;
  for (long i = 0; i < 20'000; ++i) {
    std::vector<std::string> one;
    // UniqueWords' first word is drawn evenly over all words left, not by Word's coin.
    ASSERT_TRUE(UniqueWords(shape, list, 1, engine, &one).ok());
    ++first[one.at(0)];
  }
  std::vector<long> counts;
  for (const auto& [word, p] : model.chances) counts.push_back(first[word]);
  EXPECT_EQ(first.size(), model.chances.size());
  EXPECT_LT(harness::ChiSquare(counts), harness::ChiSquareLimit(counts.size()));
}

TEST(Exclusions, RefuseWhatCannotBeDrawnWithTheirMessage) {
  // digits leaves only the digit 9; all leaves no digit at all.
  const Exclusions digits = Of({"0", "1", "2", "3", "4", "5", "6", "7", "8"});
  const Exclusions all = Of({"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"});
  const std::string nothing =
      " words of 3 letters and 2 digits without the excluded strings: every "
      "such word contains one";
  std::string word = "kept";
  std::vector<std::string> words = {"kept"};
  std::string phrase = "kept";
  double bits = 7;
  std::uint64_t count = 7;
  const Shape shape{};
  // Untouchable shows that each refusal comes before any draw.
  EXPECT_EQ(Word(shape, all, Untouchable{}, &word).message(),
            "cannot make" + nothing);
  EXPECT_EQ(Words(shape, all, 2, Untouchable{}, &words).message(),
            "cannot make" + nothing);
  EXPECT_EQ(UniqueWords(shape, all, 1, Untouchable{}, &words).message(),
            "cannot make" + nothing);
  EXPECT_EQ(EntropyBits(shape, all, &bits).message(),
            "cannot count the entropy of" + nothing);
  EXPECT_EQ(MinEntropyBits(shape, all, &bits).message(),
            "cannot count the min-entropy of" + nothing);
  EXPECT_EQ(PhraseWords(64, shape, all, &count).message(),
            "cannot make a phrase of 64 bits from" + nothing);
  EXPECT_EQ(Phrase(64, shape, all, "-", Untouchable{}, &phrase).message(),
            "cannot make a phrase of 64 bits from" + nothing);
  EXPECT_EQ(PoolSize(shape, all), 0u);
  // Only "99" of each letter run: 1% of Word's words, 1 in 100 of the pool.
  EXPECT_TRUE(Word(shape, digits, std::mt19937_64(1), &word).ok());
  // Only "9999": 0.01%.
  const std::string little =
      "cannot make words of 0 letters and 4 digits without the excluded "
      "strings: only 0.01% of the words drawn are left, less than the 0.1% "
      "that drawing again needs";
  word = "kept";
  // 1 word in 10,000 is 0.01%, below the 0.1% needed, so it is refused without drawing.
  EXPECT_EQ(Word(Shape{0, 4}, digits, Untouchable{}, &word).message(), little);
  // Eights and nines: 0.16% of 4 digits, which is drawn, and 0.032% of 5.
  const Exclusions two = Of({"0", "1", "2", "3", "4", "5", "6", "7"});
  std::string drawn;
  // 16 of 10,000 words, 0.16%, is enough to draw.
  ASSERT_TRUE(Word(Shape{0, 4}, two, std::mt19937_64(1), &drawn).ok());
  EXPECT_EQ(drawn.find_first_not_of("89"), std::string::npos) << drawn;
  // 32 of 100,000 words is 0.032%, too little.
  EXPECT_EQ(Word(Shape{0, 5}, two, Untouchable{}, &word).message(),
            "cannot make words of 0 letters and 5 digits without the excluded "
            "strings: only 0.032% of the words drawn are left, less than the "
            "0.1% that drawing again needs");
  EXPECT_EQ(Words(Shape{0, 4}, digits, 1, Untouchable{}, &words).message(),
            little);
  EXPECT_EQ(
      Phrase(1, Shape{1, 4}, digits, "-", Untouchable{}, &phrase).message(),
      "cannot make words of 1 letter and 4 digits without the excluded "
      "strings: only 0.01% of the words drawn are left, less than the 0.1% "
      "that drawing again needs");
  EXPECT_EQ(
      UniqueWords(Shape{0, 5}, two, 1, Untouchable{}, &words).message(),
      "cannot make distinct words of 0 letters and 5 digits without the "
      "excluded strings: only 0.032% of the pool is left, less than the 0.1% "
      "that drawing again needs");
  std::vector<std::string> sixteen;
  // 16 distinct words is the whole pool left of 4 digits of 8s and 9s.
  ASSERT_TRUE(
      UniqueWords(Shape{0, 4}, two, 16, std::mt19937_64(1), &sixteen).ok());
  EXPECT_EQ(std::set<std::string>(sixteen.begin(), sixteen.end()).size(), 16u);
  // 23 one-letter runs times 100 digit pairs make 2300 words, and only the 23 ending in "99" are
  // left.
  EXPECT_EQ(
      UniqueWords(Shape{1, 2}, digits, 24, Untouchable{}, &words).message(),
      "cannot make 24 distinct words of 1 letter and 2 digits: the pool holds "
      "2300, of which 23 contain no excluded string");
  // A single word left has min-entropy 0, so no number of words reaches 1 bit.
  EXPECT_EQ(PhraseWords(1, Shape{0, 4}, digits, &count).message(),
            "cannot make a phrase of 1 bits from words of 0 letters and 4 "
            "digits without the excluded strings: only one such word is left, "
            "which holds no bits");
  // Every refused call left its output as it was.
  EXPECT_EQ(word, "kept");
  EXPECT_EQ(words, std::vector<std::string>{"kept"});
  EXPECT_EQ(phrase, "kept");
  EXPECT_EQ(bits, 7);
  EXPECT_EQ(count, 7u);
  // Asking for none draws nothing and refuses nothing.
  ASSERT_TRUE(Words(shape, all, 0, Untouchable{}, &words).ok());
  EXPECT_TRUE(words.empty());
  ASSERT_TRUE(PhraseWords(0, shape, all, &count).ok());
  EXPECT_EQ(count, 0u);
}

TEST(Exclusions, RefuseStringsWithTheirPlace) {
  struct Case {
    std::vector<std::string_view> strings;
    const char* message;
  };
  // Each message names the 0-based index of the first bad string and quotes both the string and
  // its bad byte.
  const Case cases[] = {
      {{"ka", "", "x"},
       "cannot exclude string 1, \"\": an empty string is in every word"},
      {{"kAz"},
       "cannot exclude string 0, \"kAz\": \"A\" is not a lowercase letter or "
       "a digit"},
      {{"ok", "ok", "caf\xc3\xa9"},
       "cannot exclude string 2, \"caf\\xc3\\xa9\": \"\\xc3\" is not a "
       "lowercase letter or a digit"},
      {{"a b"},
       "cannot exclude string 0, \"a b\": \" \" is not a lowercase letter or "
       "a digit"},
      {{"q\"\\\n"},
       "cannot exclude string 0, \"q\\\"\\\\\\x0a\": \"\\\"\" is not a "
       "lowercase letter or a digit"},
  };
  for (const Case& c : cases) {
    // A list set beforehand shows that a failed call leaves it unchanged.
    Exclusions list = Of({"bo"});
    EXPECT_EQ(MakeExclusions(c.strings, &list).message(), c.message);
    EXPECT_EQ(PoolSize(Shape{1, 0}, list), PoolSize(Shape{1, 0}));  // as was
    // "bo" removes exactly one word of 2 letters.
    EXPECT_EQ(PoolSize(Shape{2, 0}, list), PoolSize(Shape{2, 0}) - 1);
  }
  const std::vector<std::string> owned = {"ok", "Ko"};
  Exclusions list;
  EXPECT_EQ(MakeExclusions(owned, &list).message(),
            "cannot exclude string 1, \"Ko\": \"K\" is not a lowercase letter "
            "or a digit");
  const std::vector<std::string_view> lines = {"ok", "-9"};
  const std::uint64_t numbers[] = {3, 7};
  // The refused string is at index 1, so it is named by the second line number, 7.
  EXPECT_EQ(internal::MakeExclusionsOfLines(lines, numbers, &list).message(),
            "cannot exclude line 7, \"-9\": \"-\" is not a lowercase letter "
            "or a digit");
}

TEST(Exclusions, KeepOnlyStringsThatAWordCanHold) {
  // Two vowels or consonants side by side, a letter after a digit, a w or
  // a u, seven letters, an x first of a run of six: no word holds them.
  const Exclusions none =
      Of({"aa", "bc", "1a", "w", "u", "bababab", "xababa", "aexa"});
  EXPECT_EQ(internal::ExclusionList::Of(none), nullptr);
  // Each of these is in some word.
  for (const std::string_view s :
       {"x", "ax", "xa", "ababab", "babab9", "y0", "0", "zy", "axaxax"}) {
    const Exclusions one = Of({s});
    ASSERT_NE(internal::ExclusionList::Of(one), nullptr) << s;
    // Holding a string means a word of 6 letters and 1 digit can contain it, so the pool shrinks.
    EXPECT_LT(PoolSize(Shape{6, 1}, one), PoolSize(Shape{6, 1})) << s;
  }
}

TEST(Exclusions, AreFiguredOnceForEachShape) {
  const Exclusions list = Of({"ka", "69"});
  const internal::ExclusionList* inside = internal::ExclusionList::Of(list);
  // Counting twice must give the same figures, whether the second count comes from the cache or
  // not.
  const internal::Left first = inside->LeftOf(Shape{3, 2});
  // Shapes that a word reads alike are one.
  const internal::Left same = inside->LeftOf(Shape{3, 2});
  EXPECT_EQ(first.pool, same.pool);
  // {9, -1} normalizes to {6, 0}.
  EXPECT_EQ(inside->LeftOf(Shape{9, -1}).pool,
            inside->LeftOf(Shape{6, 0}).pool);
  // Past the shapes it keeps, a list still counts each.
  for (int d = 0; d < 2 * internal::ExclusionList::kCachedShapes; ++d) {
    // Twice kCachedShapes shapes go past the cache, and the uncached counts must still match a
    // fresh list.
    EXPECT_EQ(PoolSize(Shape{0, d}, list), PoolSize(Shape{0, d}, Of({"69"})));
  }
}

}  // namespace
}  // namespace pronix
