#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "pronix/pronix.hpp"
#include "testing/engines.hpp"

namespace pronix {
namespace {

template <typename G>
std::vector<std::string> WordByWord(Shape shape, std::uint64_t n, G&& engine) {
  std::vector<std::string> words;
  for (std::uint64_t i = 0; i < n; ++i) words.push_back(Word(shape, engine));
  return words;
}

// A list is Word's words one after another from one engine, for engines of
// every width, and leaves the engine where those calls leave it.
TEST(Words, AreWordsWordsInOrder) {
  struct Case {
    Shape shape;
    std::uint64_t n;
    // Of 32 bits, which the narrowest engine's seed holds where
    // uint_fast32_t is 32 bits wide.
    std::uint32_t seed;
  };
  const Case cases[] = {
      {Shape{}, 1, 1},       {Shape{}, 1000, 2},  {Shape{6, 4}, 50, 3},
      {Shape{0, 7}, 20, 4},  {Shape{0, 0}, 5, 5}, {Shape{-2, -2}, 3, 6},
      {Shape{1, 30}, 10, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.shape.letters << " letters, " << c.shape.digits
                 << " digits, n " << c.n << ", seed " << c.seed);
    std::mt19937_64 wide(c.seed);
    EXPECT_EQ(Words(c.shape, c.n, wide),
              WordByWord(c.shape, c.n, std::mt19937_64(c.seed)));
    std::mt19937_64 after(c.seed);
    static_cast<void>(WordByWord(c.shape, c.n, after));
    EXPECT_EQ(wide, after);
    EXPECT_EQ(Words(c.shape, c.n, std::mt19937(c.seed)),
              WordByWord(c.shape, c.n, std::mt19937(c.seed)));
    EXPECT_EQ(Words(c.shape, c.n, std::minstd_rand(c.seed)),
              WordByWord(c.shape, c.n, std::minstd_rand(c.seed)));
  }
}

// The seeded words of Word, byte for byte, and each list the start of a
// longer one from the same seed.
TEST(Words, RepeatWithTheSeed) {
  EXPECT_EQ(Words(Shape{6, 4}, 5, std::mt19937_64(42)),
            (std::vector<std::string>{"osaxan3230", "oqyxol0071", "cacilo1737",
                                      "axokeb6454", "nikoki0084"}));
  EXPECT_EQ(
      Words(Shape{}, 5, std::mt19937(42)),
      (std::vector<std::string>{"zop11", "tor09", "efa35", "hod23", "sam50"}));
  const auto longer = Words(Shape{}, 300, std::mt19937_64(9));
  const auto shorter = Words(Shape{}, 120, std::mt19937_64(9));
  EXPECT_EQ(shorter,
            std::vector<std::string>(longer.begin(), longer.begin() + 120));
}

TEST(Words, OfNoneDrawNothing) {
  EXPECT_TRUE(Words(Shape{}, 0, harness::Untouchable{}).empty());
}

TEST(Words, MoreThanAListHoldsThrowBeforeDrawing) {
  const std::uint64_t past =
      static_cast<std::uint64_t>(std::vector<std::string>().max_size()) + 1;
  try {
    static_cast<void>(Words(Shape{}, past, harness::Untouchable{}));
    ADD_FAILURE() << "no throw";
  } catch (const std::length_error& e) {
    // Its own message, not the standard library's vector::reserve.
    EXPECT_EQ(e.what(), "pronix::Words: " + std::to_string(past) +
                            " words are more than a list holds");
  }
}

TEST(Words, TakeTheSystemSource) {
  const auto words = Words(Shape{6, 3}, 100, SystemRandom{});
  ASSERT_EQ(words.size(), 100u);
  for (const std::string& w : words) EXPECT_EQ(w.size(), 9u) << w;
}

}  // namespace
}  // namespace pronix
