#include "pronix/pronix.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/start_up.hpp"
#include "pronix/internal.hpp"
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

std::string drawWord(std::span<const std::string_view> alfabets,
                     internal::Drawer draw) {
  std::string word(alfabets.size(), '\0');
  for (std::size_t i = 0; i < alfabets.size(); ++i) {
    word[i] = alfabets[i][draw(alfabets[i].size())];
  }
  return word;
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

std::span<const std::string_view> prefixAlfabets(std::int64_t size) {
  DrawFunction draw = CurrentDraw();
  return pronix::prefixAlfabets(size, Drawer(draw));
}

std::span<const std::string_view> Order() { return order; }

std::string MakeWord(std::int64_t letters, std::int64_t digits, Drawer draw) {
  const std::span<const std::string_view> alfabets =
      pronix::prefixAlfabets(letters, draw);
  // The table is never extended in place: the word gets a list of its own,
  // a copy of the letter run followed by the digit alphabets. A count past
  // what a vector can hold throws length_error before anything is drawn.
  const std::size_t digit_count =
      digits > 0 ? static_cast<std::size_t>(digits) : 0;
  std::vector<std::string_view> alf;
  alf.reserve(alfabets.size() + digit_count);
  alf.assign(alfabets.begin(), alfabets.end());
  alf.insert(alf.end(), digit_count, kDigits);
  return drawWord(alf, draw);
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
  internal::DrawFunction draw = internal::CurrentDraw();
  return internal::MakeWord(PrefixLength, DigitLength, internal::Drawer(draw));
}

double EntropyBits(Shape shape) {
  const auto consonant_first = internal::LetterRun(shape.letters, false);
  const auto vowel_first = internal::LetterRun(shape.letters, true);
  double bits = shape.digits > 0 ? shape.digits * std::log2(10.0) : 0;
  if (consonant_first.empty()) return bits;  // both coin sides: no letters
  double consonant_bits = 0;
  double vowel_bits = 0;
  for (std::size_t i = 0; i < consonant_first.size(); ++i) {
    consonant_bits += std::log2(static_cast<double>(consonant_first[i].size()));
    vowel_bits += std::log2(static_cast<double>(vowel_first[i].size()));
  }
  // The coin's bit, then each side's uniform words with chance one half.
  return bits + 1 + (consonant_bits + vowel_bits) / 2;
}

}  // namespace pronix
