#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pronix/private.hpp"
#include "pronix/pronix.hpp"
#include "testing/chi_square.hpp"
#include "testing/engines.hpp"
#include "testing/expect.hpp"

namespace pronix {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Whether word is one of the shape's: each letter from its place's
// alphabet of the run its first letter picks, then digits.
bool IsOfShape(const std::string& word, Shape shape) {
  const bool vowel_first = !word.empty() && std::string_view("aeioy").find(
                                                word[0]) != std::string::npos;
  const auto run = internal::LetterRun(shape.letters, vowel_first);
  const std::size_t digits =
      shape.digits > 0 ? static_cast<std::size_t>(shape.digits) : 0;
  if (word.size() != run.size() + digits) return false;
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (run[i].find(word[i]) == std::string_view::npos) return false;
  }
  return std::all_of(word.begin() + static_cast<std::ptrdiff_t>(run.size()),
                     word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::size_t DistinctCount(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  return static_cast<std::size_t>(std::unique(words.begin(), words.end()) -
                                  words.begin());
}

TEST(PoolSize, CountsTheWordsOfAShape) {
  struct Case {
    Shape shape;
    std::uint64_t words;
  };
  const Case cases[] = {
      {Shape{}, 218'500},
      {Shape{6, 0}, 1'669'625},
      {Shape{7, 0}, 1'669'625},  // 6 letters at most
      {Shape{std::numeric_limits<int>::max(), 0}, 1'669'625},
      {Shape{0, 0}, 1},  // the empty word
      {Shape{-4, 0}, 1},
      {Shape{0, -3}, 1},
      {Shape{1, 0}, 18 + 5},
      {Shape{2, 1}, (18 * 5 + 5 * 19) * 10},
      {Shape{3, -1}, 2185},
      {Shape{-1, 2}, 100},
      {Shape{3, 15}, 2'185'000'000'000'000'000},
      {Shape{6, 13}, 16'696'250'000'000'000'000u},
      // Past 64 bits: saturated.
      {Shape{3, 16}, kMax},
      {Shape{6, 14}, kMax},
      {Shape{0, 20}, kMax},
      {Shape{6, std::numeric_limits<int>::max()}, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PoolSize(c.shape), c.words)
        << c.shape.letters << " " << c.shape.digits;
  }
  std::uint64_t power = 1;
  for (int d = 0; d <= 19; ++d, power *= 10) {
    EXPECT_EQ(PoolSize(Shape{0, d}), power) << d;
  }
}

// Small pools listed whole: n = PoolSize distinct words of the shape, and
// every word that Word makes among them.
TEST(UniqueWords, AllOfASmallPoolIsEveryWordOnce) {
  const Shape shapes[] = {{0, 0}, {1, 0}, {2, 1}, {3, -1}, {0, 3}, {-1, 2}};
  std::mt19937_64 engine(3);
  for (const Shape shape : shapes) {
    const std::uint64_t pool = PoolSize(shape);
    std::vector<std::string> words;
    ASSERT_TRUE(UniqueWords(shape, pool, engine, &words).ok());
    ASSERT_EQ(words.size(), pool);
    const std::set<std::string> distinct(words.begin(), words.end());
    EXPECT_EQ(distinct.size(), pool) << shape.letters << " " << shape.digits;
    for (const std::string& w : words) {
      EXPECT_TRUE(IsOfShape(w, shape)) << w;
    }
    for (int i = 0; i < 2000; ++i) {
      const std::string w = Word(shape, engine);
      ASSERT_TRUE(distinct.count(w)) << w << " is not in the pool";
    }
  }
}

// The whole default pool, and 1,000 words of pools of 10^10 and 10^16
// words and of one past 64 bits.
TEST(UniqueWords, BatchesAreDistinctWordsOfTheShape) {
  struct Case {
    Shape shape;
    std::uint64_t n;
  };
  const Case cases[] = {
      {Shape{}, 218'500},   {Shape{6, 4}, 1000},  {Shape{6, 10}, 1000},
      {Shape{3, 30}, 1000}, {Shape{0, 40}, 1000},
  };
  std::mt19937_64 engine(5);
  for (const Case& c : cases) {
    std::vector<std::string> words;
    ASSERT_TRUE(UniqueWords(c.shape, c.n, engine, &words).ok());
    ASSERT_EQ(words.size(), c.n);
    EXPECT_EQ(DistinctCount(words), c.n);
    EXPECT_EQ(std::count_if(
                  words.begin(), words.end(),
                  [&](const std::string& w) { return !IsOfShape(w, c.shape); }),
              0)
        << c.shape.letters << " " << c.shape.digits;
  }
}

TEST(UniqueWords, RefusesMoreThanThePoolHolds) {
  struct Case {
    Shape shape;
    std::uint64_t n;
    std::string message;
  };
  const Case cases[] = {
      {Shape{}, 218'501,
       "cannot make 218501 distinct words of 3 letters and 2 digits: the "
       "pool holds 218500"},
      {Shape{1, 1}, 231,
       "cannot make 231 distinct words of 1 letter and 1 digit: the pool "
       "holds 230"},
      {Shape{9, -3}, kMax,
       "cannot make 18446744073709551615 distinct words of 6 letters and 0 "
       "digits: the pool holds 1669625"},
      {Shape{0, 0}, 2,
       "cannot make 2 distinct words of 0 letters and 0 digits: the pool "
       "holds 1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"kept"};
    const base::Error err =
        UniqueWords(c.shape, c.n, harness::Untouchable{}, &words);
    EXPECT_EQ(err, base::Error(c.message));
    EXPECT_EQ(words, std::vector<std::string>{"kept"});
  }
  std::vector<std::string> words = {"replaced"};
  EXPECT_TRUE(UniqueWords(Shape{}, 0, harness::Untouchable{}, &words).ok());
  EXPECT_TRUE(words.empty());
}

// A batch that cannot fit in memory throws bad_alloc before drawing, and
// leaves the caller's words alone. AddressSanitizer ends the process on a
// request past its maximum instead, so there only a count past what a
// vector can hold is tried.
TEST(UniqueWords, ABatchTooLargeForMemoryThrowsBadAlloc) {
  struct Case {
    Shape shape;
    std::uint64_t n;
    bool allocates;  // fails in the allocator, not before it
  };
  const Case cases[] = {
      {Shape{0, 30}, kMax, false},
      {Shape{6, 10}, PoolSize(Shape{6, 10}), true},
  };
  for (const Case& c : cases) {
    if (c.allocates && !harness::kHugeAllocationsThrow) continue;
    std::vector<std::string> words = {"kept"};
    EXPECT_THROW(static_cast<void>(
                     UniqueWords(c.shape, c.n, harness::Untouchable{}, &words)),
                 std::bad_alloc);
    EXPECT_EQ(words, std::vector<std::string>{"kept"});
  }
}

// Every word of the pool equally likely at each place, the vowel-first
// ones too, which Word gives half the time (each of the 5 a tenth, not a
// 23rd): the first and the last word of batches of 23 one-letter words
// (the pool, shuffled), the first of batches of 3 two-digit words (a small
// part of it), and the first letter and the last digit of batches of a
// pool past 64 bits, which are drawn otherwise. The seeds are fixed: the
// counts are the same at every run.
TEST(UniqueWords, EveryWordIsEquallyLikelyAtEachPlace) {
  struct Case {
    Shape shape;
    std::uint64_t n;
    std::size_t place;
    std::size_t from, length;  // the part of the word counted
    std::size_t cells;
  };
  const Case cases[] = {
      {Shape{1, 0}, 23, 0, 0, 1, 23},  {Shape{1, 0}, 23, 22, 0, 1, 23},
      {Shape{0, 2}, 3, 0, 0, 2, 100},  {Shape{1, 20}, 3, 0, 0, 1, 23},
      {Shape{1, 20}, 3, 2, 20, 1, 10},
  };
  std::mt19937_64 engine(20260101);
  for (const Case& c : cases) {
    const int per_cell = 400;
    std::map<std::string, long> counts;
    for (std::size_t i = 0; i < c.cells * per_cell; ++i) {
      std::vector<std::string> words;
      ASSERT_TRUE(UniqueWords(c.shape, c.n, engine, &words).ok());
      ++counts[words[c.place].substr(c.from, c.length)];
    }
    ASSERT_EQ(counts.size(), c.cells);
    std::vector<long> cells;
    for (const auto& [part, count] : counts) cells.push_back(count);
    EXPECT_LT(harness::ChiSquare(cells), harness::ChiSquareLimit(c.cells))
        << c.shape.letters << " " << c.shape.digits << " place " << c.place;
  }
}

// A batch is the start of any longer one from the same seed, whether the
// batch is a small part of the pool or all of it: the first words of a
// shuffle depend only on its first draws.
TEST(UniqueWords, ABatchStartsTheLongerOnesOfItsSeed) {
  const Shape shapes[] = {{2, 2}, {1, 1}, {0, 3}};
  for (const Shape shape : shapes) {
    const std::uint64_t pool = PoolSize(shape);
    std::vector<std::string> all;
    ASSERT_TRUE(UniqueWords(shape, pool, std::mt19937_64(9), &all).ok());
    for (const std::uint64_t n :
         {std::uint64_t{1}, pool / 10, pool / 2 - 1, pool / 2, pool - 1}) {
      std::vector<std::string> some;
      ASSERT_TRUE(UniqueWords(shape, n, std::mt19937_64(9), &some).ok());
      EXPECT_TRUE(std::equal(some.begin(), some.end(), all.begin()))
          << shape.letters << " " << shape.digits << ": " << n << " of "
          << pool;
    }
  }
}

// One engine type and seed give one batch, with any standard library.
TEST(UniqueWords, GivesTheSameBatchForTheSameSeed) {
  auto batch = [](Shape shape, std::uint64_t n, std::uint64_t seed) {
    std::vector<std::string> words;
    EXPECT_TRUE(UniqueWords(shape, n, std::mt19937_64(seed), &words).ok());
    return words;
  };
  EXPECT_EQ(
      batch(Shape{}, 5, 42),
      (std::vector<std::string>{"zev01", "som28", "zem44", "faq78", "iso64"}));
  EXPECT_EQ(batch(Shape{0, 20}, 2, 42),
            (std::vector<std::string>{"67190532305668974007",
                                      "41105471737809742064"}));
  EXPECT_EQ(batch(Shape{6, 4}, 100, 7), batch(Shape{6, 4}, 100, 7));
  EXPECT_NE(batch(Shape{6, 4}, 100, 7), batch(Shape{6, 4}, 100, 8));
}

}  // namespace
}  // namespace pronix
