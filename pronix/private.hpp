// What the word library's own units and their tests share, and nothing
// outside them sees: the alphabet table, a word's counts, and the exact
// arithmetic of the figures. Never installed, unlike
// <pronix/internal/words.hpp>, which the templates of <pronix/pronix.hpp>
// need in the caller's code.
#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pronix/base.hpp"

namespace pronix {

struct Shape;

namespace internal {

// The alphabet of each digit.
inline constexpr std::string_view kDigits = "0123456789";

// The most letters a word has: the vowel-first run starts at the table's
// second entry and ends at its last.
inline constexpr std::int64_t kMaxLetters = 6;

// The letter alphabets of a word of `letters` letters, as many as there
// are when above kMaxLetters and none when below 0: a read-only run of the
// alphabet table, consonant first or vowel first.
std::span<const std::string_view> LetterRun(std::int64_t letters,
                                            bool vowel_first);

// LetterRun of `size` letters, vowel first or consonant first by one coin
// toss from the process-wide source.
std::span<const std::string_view> NewLetterRun(std::int64_t size);

// x rounded to a double. Where the processor computes in a wider type (the
// x87 unit of i386 keeps 64-bit mantissas in its registers), a value kept
// in a register may differ from the same value stored, so that the same
// sum or product compares otherwise than on other processors; a stored
// value is a double's everywhere.
inline double AsDouble(double x) {
  const volatile double stored = x;
  return stored;
}

// log2 of a count, as a double.
inline double Log2(double x) { return AsDouble(std::log2(x)); }

// a + b and a * b, each rounded once to a double: the bits of an x86-64
// processor's sum and product, on every processor. Storing a sum that the
// x87 unit made would round it twice, to a 64-bit mantissa and then to a
// double's 53 bits, which now and then lands an ulp away; and a compiler
// may fuse a product into a following sum, with one rounding for both,
// where the processor has an fma. std::fma rounds once, and its 1 and 0
// are read through a volatile so that no compiler folds it back into the
// plain sum or product.
inline double RoundedSum(double a, double b) {
  const volatile double one = 1;
  return AsDouble(std::fma(a, one, b));
}
inline double RoundedProduct(double a, double b) {
  const volatile double zero = 0;
  return AsDouble(std::fma(a, b, zero));
}

// A count of things to be held in memory, as a Size (std::size_t unless a
// test asks for another): throws std::length_error, as a container asked
// for more than it can hold does, when the count is past what Size holds,
// as a 64-bit count can be on a 32-bit processor.
template <std::unsigned_integral Size = std::size_t>
Size CheckedSize(std::uint64_t count) {
  if (count > std::numeric_limits<Size>::max()) {
    throw std::length_error("pronix: a count of " + std::to_string(count) +
                            " is past what memory can hold");
  }
  return static_cast<Size>(count);
}

// "L letters and D digits": the counts as a word of the shape has them, at
// most 6 letters and no negative count, each in the singular for 1. The
// messages name a shape so.
std::string LettersAndDigits(Shape shape);

// The least count of words of `each` bits of min-entropy whose phrase
// reaches bits, for PhraseWords; its messages name the words as
// of_words, and say no_bits when bits > 0 and each <= 0.
[[nodiscard]] base::Error CountPhraseWords(double bits, double each,
                                           const std::string& of_words,
                                           const char* no_bits,
                                           std::uint64_t* count);

// The whole alphabet table, for tests to check that it never changes.
std::span<const std::string_view> Order();

}  // namespace internal
}  // namespace pronix
