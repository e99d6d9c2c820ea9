#include "pronix/pronix.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "pronix/internal.hpp"
#include "pronix/random_source.hpp"

namespace pronix {

constinit std::int64_t PrefixLength = 3;
constinit std::int64_t DigitLength = 2;

namespace {

// Entry 0 starts consonant-first words and lacks the x that the other
// consonant entries have, so no word begins with x. Vowel-first words use
// entries 1 to 6, consonant-first ones 0 to 5.
constexpr std::array<std::string_view, 7> order = {
    "bcdfghjklmnpqrstvz",  "aeioy", "bcdfghjklmnpqrstvxz", "aeioy",
    "bcdfghjklmnpqrstvxz", "aeioy", "bcdfghjklmnpqrstvxz",
};

constexpr std::string_view kDigits = "0123456789";

// The longest letter run starts at entry 1 and ends at the last entry.
constexpr std::int64_t kMaxLetters = order.size() - 1;

bool startWithVowel(detail::Drawer draw) { return draw(2) == 1; }

std::span<const std::string_view> prefixAlfabets(std::int64_t size,
                                                 detail::Drawer draw) {
  if (size > kMaxLetters) size = kMaxLetters;
  // A negative count has no letters to give; it is read as 0, like a
  // negative digit count, and the coin is still tossed.
  if (size < 0) size = 0;
  const bool vowel_first = startWithVowel(draw);
  return std::span(order).subspan(vowel_first ? 1 : 0,
                                  static_cast<std::size_t>(size));
}

std::string drawWord(std::span<const std::string_view> alfabets,
                     detail::Drawer draw) {
  std::string word(alfabets.size(), '\0');
  for (std::size_t i = 0; i < alfabets.size(); ++i) {
    word[i] = alfabets[i][draw(alfabets[i].size())];
  }
  return word;
}

// Seeds the random source from the real-time clock before main runs. The
// priority puts it among the libraries' start-up steps, which run before
// every initialiser without a priority (the generated build unit's
// included), after the build-information package's (priority 101).
[[gnu::constructor(102)]] void init() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  Seed(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

}  // namespace

namespace internal {

std::span<const std::string_view> prefixAlfabets(std::int64_t size) {
  internal::DrawFunction draw = CurrentDraw();
  return pronix::prefixAlfabets(size, detail::Drawer(draw));
}

std::span<const std::string_view> Order() { return order; }

}  // namespace internal

namespace detail {

std::string MakeWord(std::int64_t letters, std::int64_t digits, Drawer draw) {
  const std::span<const std::string_view> alfabets =
      prefixAlfabets(letters, draw);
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

}  // namespace detail

std::string NewWord(std::span<const std::string_view> alfabets) {
  for (std::size_t i = 0; i < alfabets.size(); ++i) {
    if (alfabets[i].empty()) {
      throw std::invalid_argument("pronix::NewWord: alphabet " +
                                  std::to_string(i) + " is empty");
    }
  }
  internal::DrawFunction draw = internal::CurrentDraw();
  return drawWord(alfabets, detail::Drawer(draw));
}

std::string New() {
  internal::DrawFunction draw = internal::CurrentDraw();
  return detail::MakeWord(PrefixLength, DigitLength, detail::Drawer(draw));
}

double EntropyBits(Shape shape) {
  const auto letters = static_cast<std::size_t>(
      std::min<std::int64_t>(std::max(shape.letters, 0), kMaxLetters));
  double bits = shape.digits > 0 ? shape.digits * std::log2(10.0) : 0;
  if (letters == 0) return bits;  // both coin sides give the same words
  double consonant_first = 0;
  double vowel_first = 0;
  for (std::size_t i = 0; i < letters; ++i) {
    consonant_first += std::log2(static_cast<double>(order[i].size()));
    vowel_first += std::log2(static_cast<double>(order[i + 1].size()));
  }
  // The coin's bit, then each side's uniform words with chance one half.
  return bits + 1 + (consonant_first + vowel_first) / 2;
}

}  // namespace pronix
