#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "pronix/private.hpp"
#include "pronix/pronix.hpp"
#include "testing/engines.hpp"
#include "testing/expect.hpp"
#include "testing/print_error.hpp"

namespace pronix {
namespace {

constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

double Above(double x) { return std::nextafter(x, kInf); }
double Below(double x) { return std::nextafter(x, -kInf); }

// The count is the least whose product with the min-entropy of a word
// reaches the strength, on each side of each boundary.
TEST(PhraseWords, TakesTheLeastCountThatReachesTheBits) {
  const double each = MinEntropyBits(Shape{});
  const double six = MinEntropyBits(Shape{6, 0});
  // The figures of the four default words of 64 bits.
  EXPECT_NEAR(4 * each, 66.14, 0.005);
  EXPECT_NEAR(4 * EntropyBits(Shape{}), 69.84, 0.005);
  struct Case {
    double bits;
    Shape shape;
    std::uint64_t count;
  };
  const Case cases[] = {
      {64, Shape{}, 4},
      {32, Shape{}, 2},
      {128, Shape{}, 8},
      // Where Shannon entropy would count one word fewer: 3 * 17.46 and
      // 6 * 17.46 reach them, 3 * 16.54 and 6 * 16.54 do not.
      {50, Shape{}, 4},
      {100, Shape{}, 7},
      {17, Shape{}, 2},
      {20, Shape{1, 1}, 4},
      {0, Shape{}, 0},
      {-0.0, Shape{}, 0},
      {std::numeric_limits<double>::denorm_min(), Shape{}, 1},
      {each, Shape{}, 1},
      {Above(each), Shape{}, 2},
      {Below(each), Shape{}, 1},
      {4 * each, Shape{}, 4},
      {Above(4 * each), Shape{}, 5},
      {3 * each, Shape{}, 3},
      {Above(3 * each), Shape{}, 4},
      {1000 * six, Shape{6, 0}, 1000},
      {Above(1000 * six), Shape{6, 0}, 1001},
      {Below(999 * six), Shape{6, 0}, 999},
      {64, Shape{0, 1}, 20},  // 19.27 digits' worth
      {0, Shape{0, 0}, 0},    // the one empty word: no bits asked, none given
      // Near the largest count a double no longer holds every count: from
      // 2^64 - 1024 on, each rounds to 2^64.
      {static_cast<double>(kMost) * each, Shape{}, kMost - 1023},
      {1e20, Shape{}, 6'047'543'406'068'906'497u},
      // Past 2^53, where a count is rounded to a double before its product:
      // the x87 unit of i386, which holds a count below 2^63 whole, would
      // count 194'560'700'399'621'753 from the whole count.
      {0x1.652deaa36b4fdp+61, Shape{}, 194'560'700'399'621'744u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.bits << " bits, " << c.shape.letters << " letters, "
                 << c.shape.digits << " digits");
    std::uint64_t count = 12345;
    ASSERT_EQ(PhraseWords(c.bits, c.shape, &count), base::Error());
    EXPECT_EQ(count, c.count);
    // The products in double, as PhraseWords takes them, also where the
    // processor computes wider (i386).
    const double per = MinEntropyBits(c.shape);
    auto product = [per](std::uint64_t n) {
      return internal::RoundedProduct(
          internal::AsDouble(static_cast<double>(n)), per);
    };
    EXPECT_GE(product(count), c.bits);
    if (count > 0) {
      EXPECT_LT(product(count - 1), c.bits);
    }
  }
}

TEST(PhraseWords, RefusesWhatNoPhraseReaches) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double bits;
    Shape shape;
    const char* message;
  };
  const Case cases[] = {
      {-1, Shape{},
       "cannot make a phrase of -1 bits: the bits must be a finite "
       "number, 0 or more"},
      {-0.5, Shape{},
       "cannot make a phrase of -0.5 bits: the bits must be a "
       "finite number, 0 or more"},
      {kInf, Shape{},
       "cannot make a phrase of inf bits: the bits must be a "
       "finite number, 0 or more"},
      {-kInf, Shape{},
       "cannot make a phrase of -inf bits: the bits must be a "
       "finite number, 0 or more"},
      {nan, Shape{},
       "cannot make a phrase of nan bits: the bits must be a "
       "finite number, 0 or more"},
      {64, Shape{0, 0},
       "cannot make a phrase of 64 bits from words of 0 "
       "letters and 0 digits: such a word holds no bits"},
      {std::numeric_limits<double>::denorm_min(), Shape{-3, -1},
       "cannot make a phrase of 5e-324 bits from words of 0 letters and 0 "
       "digits: such a word holds no bits"},
      {1e300, Shape{9, 1},
       "cannot make a phrase of 1e+300 bits from words of "
       "6 letters and 1 digit: it takes more than "
       "18446744073709551615 words"},
      {Above(static_cast<double>(kMost) * MinEntropyBits(Shape{})), Shape{},
       "cannot make a phrase of 305028717201064591360 bits from words of 3 "
       "letters and 2 digits: it takes more than 18446744073709551615 words"},
      {1e300, Shape{1, 0},
       "cannot make a phrase of 1e+300 bits from words of "
       "1 letter and 0 digits: it takes more than "
       "18446744073709551615 words"},
  };
  for (const Case& c : cases) {
    std::uint64_t count = 12345;
    EXPECT_EQ(PhraseWords(c.bits, c.shape, &count), base::Error(c.message));
    EXPECT_EQ(count, 12345u) << c.message;
  }
}

// A phrase is Words's words joined, so that it repeats with the seed.
TEST(Phrase, JoinsTheWordsOfTheSeed) {
  struct Case {
    double bits;
    Shape shape;
    const char* separator;
    const char* phrase;
  };
  const Case cases[] = {
      {64, Shape{}, "-", "osa90-ehe05-oty74-cod41"},
      {0, Shape{}, "-", ""},
      {1, Shape{}, "-", "osa90"},
      {50, Shape{}, "-", "osa90-ehe05-oty74-cod41"},  // 4 words, as for 64
      {100, Shape{6, 4}, " ", "osaxan3230 oqyxol0071 cacilo1737"},
      {64, Shape{}, "", "osa90ehe05oty74cod41"},
      {40, Shape{0, 3}, ", ", "671, 053, 305, 689, 400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.bits << " bits, " << c.shape.letters << " letters");
    std::string phrase = "old";
    ASSERT_EQ(
        Phrase(c.bits, c.shape, c.separator, std::mt19937_64(42), &phrase),
        base::Error());
    EXPECT_EQ(phrase, c.phrase);
    std::uint64_t count = 0;
    ASSERT_EQ(PhraseWords(c.bits, c.shape, &count), base::Error());
    const auto words = Words(c.shape, count, std::mt19937_64(42));
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i > 0) joined += c.separator;
      joined += words[i];
    }
    EXPECT_EQ(phrase, joined);
  }
}

TEST(Phrase, FailsAsPhraseWordsDoesDrawingNothing) {
  struct Case {
    double bits;
    Shape shape;
  };
  const Case cases[] = {
      {-1, Shape{}},
      {std::numeric_limits<double>::quiet_NaN(), Shape{}},
      {1, Shape{0, 0}},
      {1e300, Shape{}},
  };
  for (const Case& c : cases) {
    std::uint64_t count = 0;
    const base::Error want = PhraseWords(c.bits, c.shape, &count);
    ASSERT_FALSE(want.ok());
    std::string phrase = "old";
    EXPECT_EQ(Phrase(c.bits, c.shape, "-", harness::Untouchable{}, &phrase),
              want);
    EXPECT_EQ(phrase, "old");
  }
  std::string phrase = "old";
  EXPECT_EQ(Phrase(0, Shape{}, "-", harness::Untouchable{}, &phrase),
            base::Error());
  EXPECT_EQ(phrase, "");
}

// A phrase longer than a string holds is refused before the first draw,
// and one that memory cannot hold fails in its one allocation, before the
// first draw too: the count is known before the words are drawn.
TEST(Phrase, TooLongForMemoryThrowsBeforeDrawing) {
  std::string phrase = "old";
  try {
    // 6 * 10^18 words of 5 characters.
    static_cast<void>(
        Phrase(1e20, Shape{}, "-", harness::FailsAtDraw{1}, &phrase));
    ADD_FAILURE() << "made " << phrase.size() << " bytes";
  } catch (const std::length_error& e) {
    EXPECT_STREQ(e.what(),
                 "pronix::Phrase: a phrase of 6047543406068906497 words is "
                 "more than a string holds");
  }
  EXPECT_EQ(phrase, "old");
  // 6 * 10^16 words: less than a 64-bit string holds, far more than
  // memory.
  if (harness::kHugeAllocationsThrow && sizeof(std::size_t) >= 8) {
    EXPECT_THROW(static_cast<void>(Phrase(1e18, Shape{}, "-",
                                          harness::FailsAtDraw{1}, &phrase)),
                 std::bad_alloc);
    EXPECT_EQ(phrase, "old");
  }
}

// An engine that fails leaves the caller's phrase as it was: at the first
// draw, inside the first word, at the third word's first draw and at the
// last draw of all.
TEST(Phrase, KeepsTheCallersPhraseWhenTheEngineFails) {
  for (const std::uint64_t failing : {1u, 3u, 13u, 24u}) {
    std::string phrase = "old";
    EXPECT_THROW(static_cast<void>(Phrase(
                     64, Shape{}, "-", harness::FailsAtDraw{failing}, &phrase)),
                 harness::EngineFailure)
        << "draw " << failing;
    EXPECT_EQ(phrase, "old") << "draw " << failing;
  }
  // The 24 draws of four words are all there are.
  std::string phrase;
  ASSERT_EQ(Phrase(64, Shape{}, "-", harness::FailsAtDraw{25}, &phrase),
            base::Error());
  EXPECT_EQ(phrase.size(), 4 * 5 + 3u);
}

TEST(Phrase, TakesTheSystemSource) {
  std::string phrase;
  ASSERT_EQ(Phrase(64, Shape{}, "-", SystemRandom{}, &phrase), base::Error());
  EXPECT_EQ(phrase.size(), 4 * 5 + 3u) << phrase;
}

}  // namespace
}  // namespace pronix
