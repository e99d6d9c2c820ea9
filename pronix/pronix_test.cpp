#include "pronix/pronix.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pronix/private.hpp"
#include "pronix/random_source.hpp"
#include "testing/chi_square.hpp"
#include "testing/expect.hpp"
#include "testing/process.hpp"

namespace pronix {
namespace {

constexpr std::string_view kConsonants = "bcdfghjklmnpqrstvxz";
constexpr std::string_view kVowels = "aeioy";
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

bool IsIn(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

// Restores the settings and the draw function that a test changes.
class GeneratorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    PrefixLength = Shape{}.letters;
    DigitLength = Shape{}.digits;
    internal::SetDrawForTesting(&Draw);
  }
};

// Records every bound asked for and answers with a scripted choice.
std::vector<std::uint64_t> bounds;
std::uint64_t (*answer)(std::uint64_t n) = nullptr;
std::uint64_t Recording(std::uint64_t n) {
  bounds.push_back(n);
  return answer ? answer(n) : 0;
}

class CountingTest : public GeneratorTest {
 protected:
  void SetUp() override {
    bounds.clear();
    answer = nullptr;
    internal::SetDrawForTesting(&Recording);
  }
};

// Checks letters alternate, begin with a consonant other than x or with a
// vowel, and are followed by digits only.
void ExpectWellFormed(const std::string& word, std::size_t letters,
                      std::size_t digits) {
  ASSERT_EQ(word.size(), letters + digits) << word;
  if (letters > 0) {
    const bool vowel_first = IsIn(word[0], kVowels);
    EXPECT_NE(word[0], 'x') << word;
    for (std::size_t i = 0; i < letters; ++i) {
      const bool want_vowel = (i % 2 == 0) == vowel_first;
      EXPECT_TRUE(IsIn(word[i], want_vowel ? kVowels : kConsonants))
          << word << " at " << i;
    }
  }
  for (std::size_t i = letters; i < word.size(); ++i) {
    EXPECT_TRUE(word[i] >= '0' && word[i] <= '9') << word << " at " << i;
  }
}

TEST_F(GeneratorTest, WordsHaveTheShapeOfTheSettings) {
  struct Case {
    std::int64_t prefix, digits;
    std::size_t letters, digit_count;
  } cases[] = {
      {3, 2, 3, 2},
      {0, 2, 0, 2},
      {1, 0, 1, 0},
      {6, 8, 6, 8},
      {7, 1, 6, 1},
      {100, 0, 6, 0},
      {kMax, 2, 6, 2},
      {3, 0, 3, 0},
      {3, -5, 3, 0},
      {-3, 2, 0, 2},
      {0, 0, 0, 0},
      {2, 40, 2, 40},
      {6, 10, 6, 10},
      {6, 11, 6, 11},
      {0, 16, 0, 16},
      {0, 17, 0, 17},
      {3, std::numeric_limits<std::int64_t>::min(), 3, 0},
  };
  Seed(1);
  for (const Case& c : cases) {
    PrefixLength = c.prefix;
    DigitLength = c.digits;
    for (int i = 0; i < 200; ++i) {
      ExpectWellFormed(New(), c.letters, c.digit_count);
    }
  }
}

// A scripted source pins down which table entry serves each position: 17
// is x in the 19-letter consonant entries but z in the first entry, which
// has no x.
TEST_F(CountingTest, EachPositionDrawsFromItsEntry) {
  struct Case {
    std::uint64_t coin;
    std::string word;
  } cases[] = {{0, "zexexe99"}, {1, "exexex99"}};
  for (const Case& c : cases) {
    static std::uint64_t coin;
    coin = c.coin;
    answer = [](std::uint64_t n) -> std::uint64_t {
      return n == 2 ? coin : n == 5 ? 1 : n == 10 ? 9 : 17;
    };
    PrefixLength = 6;
    DigitLength = 2;
    EXPECT_EQ(New(), c.word);
  }
}

TEST_F(CountingTest, DrawsCoinThenLettersThenDigits) {
  struct Case {
    std::int64_t prefix, digits;
    std::uint64_t coin;
    std::vector<std::uint64_t> bounds;
  } cases[] = {
      {3, 2, 0, {2, 18, 5, 19, 10, 10}},
      {3, 2, 1, {2, 5, 19, 5, 10, 10}},
      {6, 0, 1, {2, 5, 19, 5, 19, 5, 19}},
      {9, 1, 0, {2, 18, 5, 19, 5, 19, 5, 10}},
      {0, 3, 1, {2, 10, 10, 10}},
      {0, 0, 0, {2}},
      {-1, -1, 1, {2}},
  };
  for (const Case& c : cases) {
    static std::uint64_t coin;
    coin = c.coin;
    answer = [](std::uint64_t n) -> std::uint64_t { return n == 2 ? coin : 0; };
    bounds.clear();
    PrefixLength = c.prefix;
    DigitLength = c.digits;
    New();
    EXPECT_EQ(bounds, c.bounds) << "prefix " << c.prefix << " digits "
                                << c.digits << " coin " << c.coin;
  }
}

TEST_F(CountingTest, NewWordDrawsOncePerAlphabet) {
  EXPECT_EQ(NewWord({}), "");
  EXPECT_TRUE(bounds.empty());

  const std::vector<std::string_view> singles = {"a", "b", "7"};
  EXPECT_EQ(NewWord(singles), "ab7");
  EXPECT_EQ(bounds, (std::vector<std::uint64_t>{1, 1, 1}));
}

TEST_F(CountingTest, NewWordRefusesAnEmptyAlphabetBeforeDrawing) {
  const std::vector<std::string_view> lists[] = {
      {""}, {"ab", "", "c"}, {"a", "b", ""}};
  for (const auto& list : lists) {
    bounds.clear();
    EXPECT_THROW(NewWord(list), std::invalid_argument) << list.size();
    EXPECT_TRUE(bounds.empty());
  }
}

// AddressSanitizer's operator new ends the process on a request past its
// maximum instead of throwing, so there only the counts that fail before
// any allocation (past what a string can hold) are tried.
TEST_F(CountingTest, WordTooLargeForMemoryThrows) {
  struct Case {
    std::int64_t digits;
    bool allocates;  // fails in the allocator, not before it
  };
  const Case cases[] = {{kMax, false}, {kMax / 16, true}, {1LL << 50, true}};
  for (const Case& c : cases) {
    if (c.allocates && !harness::kHugeAllocationsThrow) continue;
    bounds.clear();
    DigitLength = c.digits;
    bool threw = false;
    try {
      New();
    } catch (const std::bad_alloc&) {
      threw = true;
    } catch (const std::length_error&) {
      threw = true;
    }
    EXPECT_TRUE(threw) << c.digits;
    // Only the coin was tossed; no letter or digit was drawn.
    EXPECT_EQ(bounds, (std::vector<std::uint64_t>{2})) << c.digits;
  }
}

// A count of digits, letters or words becomes a size only where it fits:
// past what the size holds it throws, as a container asked for too much
// does, and is never cut to its low bits. The 32-bit case runs on every
// processor; std::size_t is that one on a 32-bit processor.
TEST(CheckedSize, ThrowsPastWhatTheSizeHolds) {
  constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t counts[] = {0,
                                  1,
                                  0xffff'ffff,
                                  std::uint64_t{1} << 32,
                                  (std::uint64_t{1} << 32) + 2,
                                  std::numeric_limits<std::size_t>::max(),
                                  kAll - 1,
                                  kAll};
  for (const std::uint64_t count : counts) {
    if (count <= 0xffff'ffff) {
      EXPECT_EQ(internal::CheckedSize<std::uint32_t>(count), count);
    } else {
      EXPECT_THROW(internal::CheckedSize<std::uint32_t>(count),
                   std::length_error)
          << count;
    }
    if (count <= std::numeric_limits<std::size_t>::max()) {
      EXPECT_EQ(internal::CheckedSize(count), count);
    } else {
      EXPECT_THROW(internal::CheckedSize(count), std::length_error) << count;
    }
  }
}

// A word takes about its own size in memory, not a copy of an alphabet a
// digit, from Word and from New alike: the peak resident memory of a child
// that makes a word of 8 Mi digits (2 Mi from New, whose draws take a lock
// each) grows by about the word's size (by an eighth more under
// AddressSanitizer, whose shadow memory the word's pages take too), where
// 16 bytes a digit would take 16 times as much. Under AddressSanitizer
// the child also maps the fake stacks of its calls, some megabytes that
// do not grow with the word (New's 2 Mi digits grew by 4.9 MB there): the
// bound allows 4 MiB of them, far below the 32 MiB of the fault.
TEST(Word, TakesAboutItsOwnSizeInMemory) {
  struct Case {
    const char* maker;
    std::size_t digits;
    std::string (*make)(std::size_t digits);
  };
  const Case cases[] = {
      {"Word", std::size_t{8} << 20,
       [](std::size_t digits) {
         return Word(Shape{3, static_cast<int>(digits)}, std::mt19937_64(27));
       }},
      {"New", std::size_t{2} << 20,
       [](std::size_t digits) {
         PrefixLength = 3;
         DigitLength = static_cast<std::int64_t>(digits);
         return New();
       }},
  };
  for (const Case& c : cases) {
    harness::Process child(
        [&c] {
          rusage before{}, after{};
          getrusage(RUSAGE_SELF, &before);
          const std::string word = c.make(c.digits);
          getrusage(RUSAGE_SELF, &after);
          if (word.size() != 3 + c.digits) return 1;
          // ru_maxrss counts KiB.
          const std::string grown = std::to_string(
              static_cast<long long>(after.ru_maxrss - before.ru_maxrss) *
              1024);
          return write(STDOUT_FILENO, grown.data(), grown.size()) ==
                         static_cast<ssize_t>(grown.size())
                     ? 0
                     : 1;
        },
        std::chrono::seconds(60));
    const harness::Result result = child.Wait();
    ASSERT_EQ(result.status, 0) << c.maker << ": " << result.err;
    const long long grown = std::stoll(result.out);
    // The word's own pages are seen, so the measure is a real one.
    EXPECT_GT(grown, static_cast<long long>(c.digits / 2)) << c.maker;
    EXPECT_LT(grown, static_cast<long long>(c.digits * 2 + (4 << 20)))
        << c.maker;
  }
}

TEST_F(GeneratorTest, LongWordsAreMade) {
  DigitLength = 1'000'000;
  ExpectWellFormed(New(), 3, 1'000'000);
}

TEST_F(GeneratorTest, SameSeedGivesSameWords) {
  auto words = [](std::int64_t seed) {
    Seed(seed);
    std::vector<std::string> out;
    for (int i = 0; i < 50; ++i) out.push_back(New());
    return out;
  };
  EXPECT_EQ(words(99), words(99));
  EXPECT_NE(words(99), words(100));
}

// Over many words each letter of an entry and each digit turns up at its
// position, 0 first included, and nothing else does: no w, no u, and x and
// y only where they belong.
TEST_F(GeneratorTest, EveryCharacterOfEachEntryIsReachable) {
  PrefixLength = 6;
  DigitLength = 2;
  Seed(5);
  std::string seen[2][8];  // [vowel first][position]
  for (int i = 0; i < 20000; ++i) {
    const std::string w = New();
    const int vf = IsIn(w[0], kVowels);
    for (std::size_t p = 0; p < w.size(); ++p) {
      if (!IsIn(w[p], seen[vf][p])) seen[vf][p] += w[p];
    }
  }
  for (int vf = 0; vf < 2; ++vf) {
    for (int p = 0; p < 8; ++p) {
      std::string got = seen[vf][p];
      std::sort(got.begin(), got.end());
      std::string want = p >= 6                ? "0123456789"
                         : (p % 2 == 0) == vf  ? "aeioy"
                         : (p == 0 && vf == 0) ? "bcdfghjklmnpqrstvz"
                                               : "bcdfghjklmnpqrstvxz";
      EXPECT_EQ(got, want) << "vowel first " << vf << " position " << p;
    }
  }
}

TEST_F(GeneratorTest, CoinIsFair) {
  Seed(11);
  int vowel_first = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) vowel_first += IsIn(New()[0], kVowels);
  EXPECT_NEAR(vowel_first, n / 2, n * 0.05);
}

// New is Word over the process-wide source: given the same draws, both
// make the same words, for every shape.
TEST_F(GeneratorTest, WordMakesWhatNewMakesFromTheSameDraws) {
  static std::mt19937_64 shared;
  internal::SetDrawForTesting([](std::uint64_t n) -> std::uint64_t {
    return internal::Uniform(n, shared);
  });
  const Shape shapes[] = {{}, {0, 0}, {1, 0}, {6, 3}, {9, 1}, {-2, -1}};
  for (const Shape& shape : shapes) {
    PrefixLength = shape.letters;
    DigitLength = shape.digits;
    shared.seed(7);
    std::mt19937_64 own(7);
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(Word(shape, own), New())
          << "letters " << shape.letters << " digits " << shape.digits;
    }
  }
}

TEST(Word, TakesAnyRandomBitGenerator) {
  std::random_device device;
  std::minstd_rand small(3);  // 31-bit results: fewer bits than a bound needs
  for (int i = 0; i < 200; ++i) {
    ExpectWellFormed(Word(Shape{6, 4}, device), 6, 4);
    ExpectWellFormed(Word(Shape{6, 4}, small), 6, 4);
  }
  std::mt19937_64 engine(1);
  EXPECT_EQ(Word(Shape{0, 0}, engine), "");
  EXPECT_EQ(Word(Shape{}, engine).size(), 5u);
}

// As std::shuffle takes its engine: a variable is drawn from, not copied,
// and a temporary is taken as well.
TEST(Word, DrawsFromTheCallersEngineOrATemporary) {
  std::mt19937_64 engine(11);
  const std::mt19937_64 before = engine;
  const std::string word = Word(Shape{6, 4}, engine);
  EXPECT_NE(engine, before);
  EXPECT_EQ(Word(Shape{6, 4}, std::mt19937_64(11)), word);
  ExpectWellFormed(Word(Shape{6, 4}, std::random_device{}), 6, 4);
}

// An engine of the caller's, counting its outputs.
template <typename E>
struct Counted {
  using result_type = typename E::result_type;
  static constexpr result_type min() { return E::min(); }
  static constexpr result_type max() { return E::max(); }
  result_type operator()() {
    ++outputs;
    return engine();
  }
  E engine;
  long outputs = 0;
};

// Six outcomes, 1 to 6: not a power of two, so each output gives 2 bits
// and the outcomes 5 and 6 are skipped.
struct Die {
  using result_type = std::uint32_t;
  static constexpr result_type min() { return 1; }
  static constexpr result_type max() { return 6; }
  result_type operator()() {
    return 1 + static_cast<result_type>(engine() % 6);
  }
  std::mt19937_64 engine{17};
};

// The draws of engine over 0 to n - 1, put into cells by cell(k); the
// chi-square of the cells' counts stays below its 0.1% point. The seeds
// are fixed, so each case gives the same counts at every run.
template <typename E, typename Cell>
void ExpectUniform(E engine, std::uint64_t n, std::size_t cells, Cell cell,
                   const char* what) {
  std::vector<long> counts(cells, 0);
  for (std::size_t i = 0; i < cells * 2000; ++i) {
    const std::uint64_t k = internal::Uniform(n, engine);
    ASSERT_LT(k, n) << what;
    ++counts[cell(k)];
  }
  EXPECT_LT(harness::ChiSquare(counts), harness::ChiSquareLimit(cells))
      << what << ", bound " << n;
}

// Each bound of a word, and a bound of 1,000,003, from engines of 64, 32,
// 24 and 30 bits (minstd_rand's range is no power of two) and from a die.
TEST(Draw, IsUniformForEveryEngine) {
  for (const std::uint64_t n : {2u, 5u, 10u, 18u, 19u}) {
    auto value = [](std::uint64_t k) { return static_cast<std::size_t>(k); };
    const std::size_t cells = static_cast<std::size_t>(n);
    ExpectUniform(std::mt19937_64(1), n, cells, value, "mt19937_64");
    ExpectUniform(std::mt19937(2), n, cells, value, "mt19937");
    ExpectUniform(std::ranlux24(3), n, cells, value, "ranlux24");
    ExpectUniform(std::minstd_rand(4), n, cells, value, "minstd_rand");
    ExpectUniform(Die{}, n, cells, value, "die");
  }
  // Large bounds: 64 cells by the value's place in the range.
  constexpr std::uint64_t big = 1'000'003;
  auto by_place = [](std::uint64_t k) {
    return static_cast<std::size_t>(k * 64 / big);
  };
  ExpectUniform(std::mt19937(5), big, 64, by_place, "mt19937");
  ExpectUniform(Die{}, big, 64, by_place, "die");
}

// A bound of 3 * 2^62 leaves a quarter of the 64-bit values over: kept, or
// taken modulo the bound, they would make the first third of the range
// twice as likely, or every third value.
TEST(Draw, RejectsTheValuesOverAWholeMultipleOfTheBound) {
  constexpr std::uint64_t n = std::uint64_t{3} << 62;
  auto third = [](std::uint64_t k) {
    return static_cast<std::size_t>(k / (n / 3));
  };
  auto modulo = [](std::uint64_t k) { return static_cast<std::size_t>(k % 3); };
  ExpectUniform(std::mt19937_64(6), n, 3, third, "mt19937_64, thirds");
  ExpectUniform(std::mt19937_64(7), n, 3, modulo, "mt19937_64, modulo 3");
  ExpectUniform(std::mt19937(8), n, 3, modulo, "mt19937, modulo 3");
}

// As the header says: one output a draw from an engine of 64 bits, two
// from one of 32, three or more from one of 30 (minstd_rand) and an
// output of every bound, 1 too. Over the bounds of a word a retry is
// as good as never.
TEST(Draw, TakesTheOutputsTheHeaderStates) {
  Counted<std::mt19937_64> wide{std::mt19937_64(9)};
  Counted<std::mt19937> narrow{std::mt19937(9)};
  Counted<std::minstd_rand> small{std::minstd_rand(9)};
  const std::uint64_t word_bounds[] = {1, 2, 5, 10, 18, 19};
  for (int i = 0; i < 1000; ++i) {
    for (const std::uint64_t n : word_bounds) {
      internal::Uniform(n, wide);
      internal::Uniform(n, narrow);
      internal::Uniform(n, small);
    }
  }
  EXPECT_EQ(wide.outputs, 6000);
  EXPECT_EQ(narrow.outputs, 12000);
  // Three outputs of 30 bits each, an output skipped about half the time.
  EXPECT_GT(small.outputs, 6000 * 3 * 1.8);
  EXPECT_LT(small.outputs, 6000 * 3 * 2.2);
  // A word of L letters and D digits: 1 + L + D draws.
  Counted<std::mt19937_64> engine{std::mt19937_64(10)};
  Word(Shape{6, 4}, engine);
  EXPECT_EQ(engine.outputs, 11);
}

// The first output fills the highest bits: from a 32-bit engine, x is
// (first << 32) | second, and the draw over 0 to 2^32 - 1 is the first.
TEST(Draw, PutsTheFirstOutputInTheHighestBits) {
  std::mt19937 engine(11);
  std::mt19937 copy = engine;
  const std::uint64_t first = copy();
  EXPECT_EQ(internal::Uniform(std::uint64_t{1} << 32, engine), first);
}

// The 128-bit product, by the compiler's type and by the portable form that
// 32-bit processors use: a table of edges (every carry between the 32-bit
// halves), then, where there is a 128-bit type to hold them to, random
// pairs and pairs of every pattern at the halves' edges.
TEST(Multiply, GivesTheWhole128BitProduct) {
  constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t a, b;
    internal::Product product;
  };
  const Case cases[] = {
      {0, 0, {0, 0}},
      {1, 1, {0, 1}},
      {kAll, 0, {0, 0}},
      {kAll, 1, {0, kAll}},
      {kAll, 2, {1, kAll - 1}},
      {kAll, 10, {9, kAll - 9}},
      {kAll, kAll, {kAll - 1, 1}},
      {std::uint64_t{1} << 32, std::uint64_t{1} << 32, {1, 0}},
      {std::uint64_t{1} << 63, 2, {1, 0}},
      {0xffff'ffff, 0xffff'ffff, {0, 0xffff'fffe'0000'0001}},
      {0x1'ffff'ffff, 0x1'ffff'ffff, {3, 0xffff'fffc'0000'0001}},
      {0xffff'ffff'0000'0000,
       0xffff'ffff'0000'0000,
       {0xffff'fffe'0000'0001, 0}},
      {0xffff'ffff'0000'0000, 0xffff'ffff, {0xffff'fffe, 0x1'0000'0000}},
      {0x0123'4567'89ab'cdef,
       0xfedc'ba98'7654'3210,
       {0x0121'fa00'ad77'd742, 0x2236'd88f'e561'8cf0}},
  };
  for (const Case& c : cases) {
    for (const auto& [name, multiply] :
         {std::pair{"portable", &internal::MultiplyPortable},
          std::pair{"wide", &internal::MultiplyWide}}) {
      const internal::Product got = multiply(c.a, c.b);
      EXPECT_EQ(got.high, c.product.high) << name << " " << c.a << " * " << c.b;
      EXPECT_EQ(got.low, c.product.low) << name << " " << c.a << " * " << c.b;
    }
  }
#ifdef __SIZEOF_INT128__
  __extension__ using Wide = unsigned __int128;
  auto expect_agrees = [](std::uint64_t a, std::uint64_t b) {
    const Wide wide = static_cast<Wide>(a) * b;
    const internal::Product got = internal::MultiplyPortable(a, b);
    ASSERT_EQ(got.high, static_cast<std::uint64_t>(wide >> 64))
        << a << " * " << b;
    ASSERT_EQ(got.low, static_cast<std::uint64_t>(wide)) << a << " * " << b;
  };
  std::vector<std::uint64_t> edges;
  for (const int shift : {0, 31, 32, 33, 63}) {
    for (const std::uint64_t v : {std::uint64_t{1}, std::uint64_t{3}}) {
      const std::uint64_t bit = v << shift;
      edges.insert(edges.end(), {bit, bit - 1, bit + 1, ~bit});
    }
  }
  for (const std::uint64_t a : edges) {
    for (const std::uint64_t b : edges) expect_agrees(a, b);
  }
  std::mt19937_64 engine(26);
  for (int i = 0; i < 1'000'000; ++i) {
    const std::uint64_t a = engine();
    // Narrow factors too, as the draws' bounds are.
    const std::uint64_t b = engine() >> (i % 64);
    expect_agrees(a, b);
  }
#endif
}

// Seeded words as every standard library makes them: the draw is pronix's
// own, and the engines' sequences are the standard's. The same words come
// from the libc++ build that tests/libcxx/compare.sh makes.
TEST(Word, GivesTheSameWordsWithAnyStandardLibrary) {
  auto words = [](Shape shape, auto engine, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(Word(shape, engine));
    return out;
  };
  EXPECT_EQ(words(Shape{6, 4}, std::mt19937_64(42), 5),
            (std::vector<std::string>{"osaxan3230", "oqyxol0071", "cacilo1737",
                                      "axokeb6454", "nikoki0084"}));
  EXPECT_EQ(
      words(Shape{}, std::mt19937(42), 5),
      (std::vector<std::string>{"zop11", "tor09", "efa35", "hod23", "sam50"}));
  EXPECT_EQ(words(Shape{3, 2}, std::minstd_rand(42), 3),
            (std::vector<std::string>{"meb25", "bep26", "aco21"}));
}

// Over many words each letter of its place's alphabet, and the coin, come
// up alike.
TEST(Word, DrawsEachCharacterUniformly) {
  std::mt19937_64 engine(12);
  const Shape shape{6, 2};
  long coin[2] = {0, 0};
  // [vowel first][place][character]
  std::vector<long> counts[2][8];
  for (auto& side : counts) {
    for (auto& place : side) place.assign(256, 0);
  }
  for (int i = 0; i < 40000; ++i) {
    const std::string w = Word(shape, engine);
    const bool vf = IsIn(w[0], kVowels);
    ++coin[vf];
    for (std::size_t p = 0; p < w.size(); ++p) {
      ++counts[vf][p][static_cast<unsigned char>(w[p])];
    }
  }
  EXPECT_LT(harness::ChiSquare({coin[0], coin[1]}), harness::ChiSquareLimit(2));
  for (int vf = 0; vf < 2; ++vf) {
    for (int p = 0; p < 8; ++p) {
      const std::string_view alphabet =
          p >= 6 ? internal::kDigits
                 : internal::LetterRun(6, vf)[static_cast<std::size_t>(p)];
      std::vector<long> cells;
      for (const char c : alphabet) {
        cells.push_back(counts[vf][p][static_cast<unsigned char>(c)]);
      }
      EXPECT_LT(harness::ChiSquare(cells),
                harness::ChiSquareLimit(cells.size()))
          << "vowel first " << vf << " place " << p;
    }
  }
}

TEST(EntropyBits, CountsTheCoinAndEachDraw) {
  const double digit = std::log2(10.0);
  struct Case {
    Shape shape;
    double bits;
  };
  const Case cases[] = {
      {Shape{}, 17.4596},
      {Shape{6, 0}, 20.6706},
      {Shape{7, 0}, 20.6706},  // 6 letters at most
      {Shape{1, 0}, 1 + (std::log2(18.0) + std::log2(5.0)) / 2},
      // No letters: both sides of the coin give the same words.
      {Shape{0, 3}, 3 * digit},
      {Shape{-1, 0}, 0},
      {Shape{3, -5}, 17.4596 - 2 * digit},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EntropyBits(c.shape), c.bits, 1e-4)
        << c.shape.letters << " " << c.shape.digits;
  }
}

TEST(MinEntropyBits, CountsTheLikeliestWord) {
  const double digit = std::log2(10.0);
  struct Case {
    Shape shape;
    double bits;
  };
  const Case cases[] = {
      {Shape{}, 16.5356},      // vowel first: 2 * 475 * 100 = 95,000
      {Shape{6, 0}, 20.6316},  // consonant first: 2 * 812,250
      {Shape{7, 0}, 20.6316},  // 6 letters at most
      {Shape{6, 4}, 33.9193},
      {Shape{1, 0}, 1 + std::log2(5.0)},
      {Shape{2, 0}, 1 + std::log2(90.0)},  // 18 * 5 below 5 * 19
      {Shape{5, 0}, 1 + std::log2(45125.0)},
      // No letters: both sides of the coin give the same word, so the coin
      // halves no chance.
      {Shape{0, 3}, 3 * digit},
      {Shape{-1, 1}, digit},
      {Shape{0, 0}, 0},
      {Shape{-1, -4}, 0},
      {Shape{3, -5}, 1 + std::log2(475.0)},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(MinEntropyBits(c.shape), c.bits, 1e-4)
        << c.shape.letters << " " << c.shape.digits;
  }
  for (int letters = -1; letters <= 7; ++letters) {
    for (int digits = -1; digits <= 3; ++digits) {
      const Shape shape{letters, digits};
      SCOPED_TRACE(::testing::Message() << letters << " " << digits);
      const double least = MinEntropyBits(shape);
      if (letters <= 0) {
        EXPECT_EQ(least, EntropyBits(shape));
      } else {
        EXPECT_LT(least, EntropyBits(shape));
      }
      // No bits exactly when the shape has one word.
      EXPECT_EQ(least == 0, PoolSize(shape) == 1);
    }
  }
}

// Every word of a small shape with its chance, from the alphabets' sizes
// alone: the coin's half for each kind of first letter, then one over the
// size of each alphabet. The likeliest word's chance gives the
// min-entropy, and all of them the Shannon entropy.
TEST(MinEntropyBits, IsThatOfEveryWordCounted) {
  constexpr std::string_view kFirstConsonants = "bcdfghjklmnpqrstvz";
  constexpr std::string_view kDigitAlphabet = "0123456789";
  const Shape shapes[] = {{0, 0}, {0, 1}, {0, 3}, {-2, 2}, {1, 0}, {1, 1},
                          {2, 0}, {2, 1}, {3, 0}, {3, 1},  {4, 0}, {1, 2}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(::testing::Message() << shape.letters << " " << shape.digits);
    const int letters = std::max(shape.letters, 0);
    const int length = letters + std::max(shape.digits, 0);
    std::unordered_map<std::string, double> chance;
    for (const bool vowel_first : {false, true}) {
      std::vector<std::string_view> alphabets;
      for (int i = 0; i < letters; ++i) {
        const bool vowel = (i % 2 == 0) == vowel_first;
        alphabets.push_back(vowel    ? kVowels
                            : i == 0 ? kFirstConsonants
                                     : kConsonants);
      }
      alphabets.resize(static_cast<std::size_t>(length), kDigitAlphabet);
      // Each word of this side in turn, as a counter over the alphabets.
      std::vector<std::size_t> at(alphabets.size(), 0);
      double each = 0.5;
      for (const std::string_view a : alphabets)
        each /= static_cast<double>(a.size());
      for (;;) {
        std::string word;
        for (std::size_t i = 0; i < at.size(); ++i) word += alphabets[i][at[i]];
        chance[word] += each;
        std::size_t i = at.size();
        while (i > 0 && ++at[i - 1] == alphabets[i - 1].size()) at[--i] = 0;
        if (i == 0) break;
      }
    }
    double likeliest = 0;
    double shannon = 0;
    for (const auto& [word, p] : chance) {
      likeliest = std::max(likeliest, p);
      shannon -= p * std::log2(p);
    }
    EXPECT_EQ(chance.size(), PoolSize(shape));
    EXPECT_NEAR(MinEntropyBits(shape), -std::log2(likeliest), 1e-9);
    EXPECT_NEAR(EntropyBits(shape), shannon, 1e-9);
  }
}

TEST(AlphabetTable, HoldsTheSevenEntries) {
  const std::vector<std::string_view> want = {
      "bcdfghjklmnpqrstvz",  "aeioy", "bcdfghjklmnpqrstvxz", "aeioy",
      "bcdfghjklmnpqrstvxz", "aeioy", "bcdfghjklmnpqrstvxz"};
  const auto table = internal::Order();
  EXPECT_EQ(std::vector<std::string_view>(table.begin(), table.end()), want);
}

TEST(AlphabetTable, LetterRunIsAViewOfTheTable) {
  const auto table = internal::Order();
  for (int i = 0; i < 20; ++i) {
    const auto run = internal::NewLetterRun(6);
    ASSERT_EQ(run.size(), 6u);
    EXPECT_TRUE(run.data() == table.data() || run.data() == table.data() + 1);
  }
}

}  // namespace
}  // namespace pronix
