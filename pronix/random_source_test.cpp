#include "pronix/random_source.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace pronix {
namespace {

std::vector<std::uint64_t> Draws(std::int64_t seed, std::uint64_t n,
                                 int count) {
  Seed(seed);
  std::vector<std::uint64_t> out;
  for (int i = 0; i < count; ++i) out.push_back(Draw(n));
  return out;
}

TEST(RandomSource, SameSeedRepeatsTheSequence) {
  EXPECT_EQ(Draws(42, 19, 100), Draws(42, 19, 100));
  EXPECT_NE(Draws(42, 19, 100), Draws(43, 19, 100));
}

TEST(RandomSource, NegativeSeedsWork) {
  EXPECT_EQ(Draws(-1, 10, 50), Draws(-1, 10, 50));
  EXPECT_NE(Draws(-1, 10, 50), Draws(1, 10, 50));
}

TEST(RandomSource, BoundOfOneAlwaysGivesZero) {
  Seed(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Draw(1), 0u);
}

// Every value of each bound the generator uses turns up about equally
// often. The seed is fixed, so this is deterministic; the margin (15% of
// the expected count) is far outside what a uniform source misses by.
TEST(RandomSource, DrawsAreUniformOverTheBound) {
  Seed(20261215);
  for (std::uint64_t n : {2u, 5u, 10u, 18u, 19u}) {
    std::vector<int> counts(n, 0);
    const int per_value = 4000;
    for (std::uint64_t i = 0; i < n * per_value; ++i) {
      const std::uint64_t k = Draw(n);
      ASSERT_LT(k, n);
      ++counts[k];
    }
    for (std::uint64_t k = 0; k < n; ++k) {
      EXPECT_NEAR(counts[k], per_value, per_value * 0.15)
          << "bound " << n << " value " << k;
    }
  }
}

}  // namespace
}  // namespace pronix
