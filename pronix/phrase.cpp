#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "pronix/private.hpp"
#include "pronix/pronix.hpp"

namespace pronix {
namespace {

// The double as its shortest text that reads back the same: "64", "1e+300",
// "nan", "-inf".
std::string Shortest(double x) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, x).ptr;
  return std::string(text, end);
}

}  // namespace

namespace internal {

base::Error CountPhraseWords(double bits, double each,
                             const std::string& of_words, const char* no_bits,
                             std::uint64_t* count) {
  const std::string asked =
      "cannot make a phrase of " + Shortest(bits) + " bits";
  if (!std::isfinite(bits) || bits < 0) {
    return base::Error(asked + ": the bits must be a finite number, 0 or more");
  }
  if (bits > 0 && each <= 0) {
    return base::Error(asked + " from " + of_words + ": " + no_bits);
  }
  // The least count whose product reaches bits: the product grows with the
  // count, as rounding keeps order, so a search over all of std::uint64_t
  // finds it exactly, also where a double cannot hold every count.
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  auto reaches = [&](std::uint64_t n) {
    // The count as a double first: x87 holds every 64-bit count exactly.
    const double words = internal::AsDouble(static_cast<double>(n));
    return internal::RoundedProduct(words, each) >= bits;
  };
  if (!reaches(kMost)) {
    return base::Error(asked + " from " + of_words + ": it takes more than " +
                       std::to_string(kMost) + " words");
  }
  std::uint64_t low = 0;
  std::uint64_t high = kMost;  // reaches(high) holds throughout
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (reaches(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  *count = high;
  return base::Error();
}

}  // namespace internal

base::Error PhraseWords(double bits, Shape shape, std::uint64_t* count) {
  // A phrase's strength is that of its likeliest phrase: each word's
  // min-entropy, which is 0 only for a shape of one word.
  return internal::CountPhraseWords(
      bits, MinEntropyBits(shape),
      "words of " + internal::LettersAndDigits(shape),
      "such a word holds no bits", count);
}

namespace internal {

std::size_t PhraseLength(Shape shape, std::uint64_t count,
                         std::size_t separator) {
  const std::uint64_t word =
      LetterRun(shape.letters, false).size() +
      (shape.digits > 0 ? static_cast<std::uint64_t>(shape.digits) : 0);
  const std::uint64_t most = std::string().max_size();
  // count words and count - 1 separators: a word, then count - 1 times a
  // separator and a word.
  const std::uint64_t each = word + separator;
  if (count > 0 &&
      (word > most || (each > 0 && (count - 1) > (most - word) / each))) {
    throw std::length_error("pronix::Phrase: a phrase of " +
                            std::to_string(count) +
                            " words is more than a string holds");
  }
  return count > 0 ? static_cast<std::size_t>(word + (count - 1) * each) : 0;
}

}  // namespace internal

}  // namespace pronix
