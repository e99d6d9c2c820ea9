#include "pronix/pronix.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/start_up.hpp"
#include "pronix/private.hpp"
#include "pronix/random_source.hpp"

namespace pronix {

// The command's defaults are the shape's.
constinit std::int64_t PrefixLength = Shape{}.letters;
constinit std::int64_t DigitLength = Shape{}.digits;

namespace {

// Entry 0 starts consonant-first words and lacks the x that the other
// consonant entries have, so no word begins with x. Vowel-first words use
// entries 1 to 6, consonant-first ones 0 to 5.
constexpr std::array<std::string_view, 7> order = {
    "bcdfghjklmnpqrstvz",  "aeioy", "bcdfghjklmnpqrstvxz", "aeioy",
    "bcdfghjklmnpqrstvxz", "aeioy", "bcdfghjklmnpqrstvxz",
};
static_assert(internal::kMaxLetters == order.size() - 1);

bool startWithVowel(internal::Drawer draw) { return draw(2) == 1; }

std::span<const std::string_view> prefixAlfabets(std::int64_t size,
                                                 internal::Drawer draw) {
  // The coin is tossed for every size, also when there are no letters.
  const bool vowel_first = startWithVowel(draw);
  return internal::LetterRun(size, vowel_first);
}

// One character drawn from a non-empty alphabet.
char drawFrom(std::string_view alfabet, internal::Drawer draw) {
  // The draw is below the alphabet's size, and so a size_t.
  return alfabet[static_cast<std::size_t>(draw(alfabet.size()))];
}

std::string drawWord(std::span<const std::string_view> alfabets,
                     internal::Drawer draw) {
  std::string word(alfabets.size(), '\0');
  for (std::size_t i = 0; i < alfabets.size(); ++i) {
    word[i] = drawFrom(alfabets[i], draw);
  }
  return word;
}

// The number of digits of a word, which a negative count leaves out.
std::size_t digitCount(std::int64_t digits) {
  return digits > 0 ? internal::CheckedSize(static_cast<std::uint64_t>(digits))
                    : 0;
}

// The bits of a word's digits, log2 10 each, which both kinds of word
// share.
double digitBits(std::int64_t digits) {
  return digits > 0 ? internal::RoundedProduct(static_cast<double>(digits),
                                               internal::Log2(10))
                    : 0;
}

// Seeds the random source from the real-time clock before main runs, and
// has every forked child seed it again. The priority puts it among the
// libraries' start-up steps, which run before every initialiser without a
// priority (the generated build unit's included), after the
// build-information package's, in the order base/start_up.hpp gives.
[[gnu::constructor(pronix::base::kWordGeneratorStartUp)]] void init() {
  SeedFromClock();
  ReseedFromClockInForkedChildren();
}

}  // namespace

namespace internal {

std::span<const std::string_view> LetterRun(std::int64_t letters,
                                            bool vowel_first) {
  // A negative count has no letters to give; it is read as 0, like a
  // negative digit count.
  const std::int64_t size = std::clamp<std::int64_t>(letters, 0, kMaxLetters);
  return std::span(order).subspan(vowel_first ? 1 : 0,
                                  static_cast<std::size_t>(size));
}

std::span<const std::string_view> NewLetterRun(std::int64_t size) {
  DrawFunction draw = CurrentDraw();
  return pronix::prefixAlfabets(size, Drawer(draw));
}

std::span<const std::string_view> Order() { return order; }

std::string LettersAndDigits(Shape shape) {
  auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return count(LetterRun(shape.letters, false).size(), "letter", "letters") +
         " and " + count(digitCount(shape.digits), "digit", "digits");
}

std::string MakeWord(std::int64_t letters, std::int64_t digits, Drawer draw) {
  const std::span<const std::string_view> run =
      pronix::prefixAlfabets(letters, draw);
  // The word is drawn in place: its digits need no alphabet of their own.
  // A count past what a string can hold throws length_error before
  // anything but the coin is drawn.
  const std::size_t digit_count = digitCount(digits);
  std::string word;
  if (digit_count > word.max_size() - run.size()) {
    throw std::length_error("pronix: a word of too many digits");
  }
  word.resize(run.size() + digit_count);
  for (std::size_t i = 0; i < run.size(); ++i) word[i] = drawFrom(run[i], draw);
  for (std::size_t i = run.size(); i < word.size(); ++i) {
    word[i] = drawFrom(kDigits, draw);
  }
  return word;
}

}  // namespace internal

std::string NewWord(std::span<const std::string_view> alfabets) {
  for (std::size_t i = 0; i < alfabets.size(); ++i) {
    if (alfabets[i].empty()) {
      throw std::invalid_argument("pronix::NewWord: alphabet " +
                                  std::to_string(i) + " is empty");
    }
  }
  internal::DrawFunction draw = internal::CurrentDraw();
  return drawWord(alfabets, internal::Drawer(draw));
}

std::string New() {
  // The word is drawn in place, as Word draws it: the list of alphabets,
  // the letter run and an alphabet a digit, is the one MakeWord walks, and
  // need not be written out at a list entry a digit.
  internal::DrawFunction draw = internal::CurrentDraw();
  return internal::MakeWord(PrefixLength, DigitLength, internal::Drawer(draw));
}

double EntropyBits(Shape shape) {
  const auto consonant_first = internal::LetterRun(shape.letters, false);
  const auto vowel_first = internal::LetterRun(shape.letters, true);
  const double bits = digitBits(shape.digits);
  if (consonant_first.empty()) return bits;  // both coin sides: no letters
  double consonant_bits = 0;
  double vowel_bits = 0;
  for (std::size_t i = 0; i < consonant_first.size(); ++i) {
    consonant_bits = internal::RoundedSum(
        consonant_bits,
        internal::Log2(static_cast<double>(consonant_first[i].size())));
    vowel_bits = internal::RoundedSum(
        vowel_bits, internal::Log2(static_cast<double>(vowel_first[i].size())));
  }
  // The coin's bit, then each side's uniform words with chance one half
  // (a halving is exact).
  return internal::RoundedSum(
      internal::RoundedSum(bits, 1),
      internal::RoundedSum(consonant_bits, vowel_bits) / 2);
}

double MinEntropyBits(Shape shape) {
  const auto consonant_first = internal::LetterRun(shape.letters, false);
  const auto vowel_first = internal::LetterRun(shape.letters, true);
  // As EntropyBits counts the digits, so that a shape without letters has
  // the one figure.
  const double bits = digitBits(shape.digits);
  if (consonant_first.empty()) return bits;  // the coin decides nothing
  // Each side's number of letter runs, at most 857,375: exact in a double.
  double consonant_runs = 1;
  double vowel_runs = 1;
  for (std::size_t i = 0; i < consonant_first.size(); ++i) {
    consonant_runs *= static_cast<double>(consonant_first[i].size());
    vowel_runs *= static_cast<double>(vowel_first[i].size());
  }
  // The likeliest word: the coin's half, then one run of the side with the
  // fewer.
  return internal::RoundedSum(
      internal::RoundedSum(bits, 1),
      internal::Log2(std::min(consonant_runs, vowel_runs)));
}

}  // namespace pronix
