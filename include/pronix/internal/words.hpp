// What pronix's templates in <pronix/pronix.hpp> need in the caller's
// code: the draws that Word and UniqueWords describe, and the makers in
// the library behind them. Included by <pronix/pronix.hpp>; nothing here
// is part of pronix's interface, and any of it may change in any release.
#pragma once

// First, so that below C++20 this header gives one line that says so and
// nothing else, as the public headers do.
#include "pronix/export.hpp"
#if __cplusplus >= 202002L

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "pronix/base.hpp"

namespace pronix {

struct Shape;

namespace internal {

// The engine's outputs as one uniform 64-bit value, the first in the
// highest bits. An engine whose outputs take 2^b values gives b bits an
// output, out - min(): one output for 64 bits (std::mt19937_64,
// SystemRandom), two for 32 (std::mt19937), ceil(64 / b) in general,
// keeping the low 64 bits. Any other engine gives the largest b with
// 2^b <= max() - min() + 1, and an output with out - min() >= 2^b is
// skipped: std::minstd_rand takes 30 bits an output, and about 2 outputs
// for each 30 bits.
template <typename G>
[[gnu::visibility("hidden")]] std::uint64_t Bits64(G& engine) {
  using R = typename G::result_type;
  static_assert(sizeof(R) <= sizeof(std::uint64_t),
                "pronix draws from engines of at most 64-bit results");
  constexpr std::uint64_t span = static_cast<std::uint64_t>(G::max()) -
                                 static_cast<std::uint64_t>(G::min());
  if constexpr (span == std::numeric_limits<std::uint64_t>::max()) {
    return static_cast<std::uint64_t>(engine()) -
           static_cast<std::uint64_t>(G::min());
  } else {
    constexpr int bits = std::bit_width(span + 1) - 1;
    constexpr bool whole = std::has_single_bit(span + 1);
    std::uint64_t x = 0;
    for (int have = 0; have < 64; have += bits) {
      std::uint64_t out;
      do {
        out = static_cast<std::uint64_t>(engine()) -
              static_cast<std::uint64_t>(G::min());
      } while (!whole && (out >> bits) != 0);
      x = (x << bits) | out;
    }
    return x;
  }
}

// The 128-bit product of a and b, as its high and low 64 bits.
struct Product {
  std::uint64_t high;
  std::uint64_t low;
};

// a * b from four 32-bit products, for compilers without a 128-bit type
// (those of 32-bit processors); MultiplyWide uses it there.
[[gnu::visibility("hidden")]] constexpr Product MultiplyPortable(
    std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kLow32 = 0xffff'ffff;
  const std::uint64_t a_low = a & kLow32, a_high = a >> 32;
  const std::uint64_t b_low = b & kLow32, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_low = a_high * b_low;
  // Bits 32 to 63 of the product and what they carry: at most
  // 3 * (2^32 - 1), which 64 bits hold.
  const std::uint64_t middle =
      (low_low >> 32) + (low_high & kLow32) + (high_low & kLow32);
  return {
      a_high * b_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
      (middle << 32) | (low_low & kLow32)};
}

// a * b: by the compiler's 128-bit type where it has one, else portably.
[[gnu::visibility("hidden")]] constexpr Product MultiplyWide(std::uint64_t a,
                                                             std::uint64_t b) {
#ifdef __SIZEOF_INT128__
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64),
          static_cast<std::uint64_t>(product)};
#else
  return MultiplyPortable(a, b);
#endif
}

// A uniform draw over 0 to n - 1 from engine, n >= 1: the high 64 bits of
// the 128-bit product x * n of a value x of Bits64, unless its low 64 bits
// are below 2^64 mod n; then a new x, and again (D. Lemire, "Fast random
// integer generation in an interval", 2019). Every value is equally
// likely, and a retry comes with chance below 2^-59 for a word's bounds.
template <typename G>
[[gnu::visibility("hidden")]] std::uint64_t Uniform(std::uint64_t n,
                                                    G& engine) {
  Product product = MultiplyWide(Bits64(engine), n);
  if (product.low < n) {
    const std::uint64_t rejected = -n % n;  // 2^64 mod n
    while (product.low < rejected) {
      product = MultiplyWide(Bits64(engine), n);
    }
  }
  return product.high;
}

// A borrowed callable that returns a uniform draw over 0 to n - 1. Made
// in the caller's code, as Word is, and hidden there too.
class Drawer {
 public:
  template <typename F>
  [[gnu::visibility("hidden")]] explicit Drawer(F& f)
      : f_(&f), call_([](void* g, std::uint64_t n) -> std::uint64_t {
          return (*static_cast<F*>(g))(n);
        }) {}
  [[gnu::visibility("hidden")]] std::uint64_t operator()(
      std::uint64_t n) const {
    return call_(f_, n);
  }

 private:
  void* f_;
  std::uint64_t (*call_)(void*, std::uint64_t);
};

// The word maker behind Word, which draws the word in place.
PRONIX_API std::string MakeWord(std::int64_t letters, std::int64_t digits,
                                Drawer draw);

// The length of Phrase's phrase of `count` words of the shape, joined by
// separators of `separator` bytes. Throws std::length_error when that is
// more than a std::string holds.
PRONIX_API std::size_t PhraseLength(Shape shape, std::uint64_t count,
                                    std::size_t separator);

// The batch maker behind UniqueWords.
[[nodiscard]] PRONIX_API base::Error MakeUniqueWords(
    Shape shape, std::uint64_t n, Drawer draw, std::vector<std::string>* words);

}  // namespace internal

}  // namespace pronix

#endif  // __cplusplus >= 202002L
