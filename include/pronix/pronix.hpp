// The word generator: short random words of alternating consonants and
// vowels followed by digits, such as "kaz42" or "ovi07". Provided by the
// target pronix::pronix.
#pragma once

#include <concepts>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "pronix/export.hpp"

namespace pronix {

// Number of letters at the start of a word made by New; 7 and above give
// 6, and 0 or below give none.
PRONIX_API extern constinit std::int64_t PrefixLength;

// Number of digits after the letters of a word made by New; 0 or below
// give none.
PRONIX_API extern constinit std::int64_t DigitLength;

// How many letters and digits a word has, with the same limits as
// PrefixLength and DigitLength.
struct Shape {
  int letters = 3;
  int digits = 2;
};

// Makes one word of PrefixLength letters and DigitLength digits from the
// process-wide random source, which is seeded from the clock at start-up:
// a coin toss picks a consonant or a vowel to start, then one draw per
// letter and per digit. Throws std::bad_alloc (or std::length_error) when
// the word does not fit in memory. Safe to call from several threads while
// nobody writes the two settings.
PRONIX_API std::string New();

// Returns one character per alphabet, character i drawn uniformly from
// alfabets[i] by the process-wide source. An empty list gives the empty
// string without drawing. Throws std::invalid_argument, having drawn
// nothing, if an alphabet is empty.
PRONIX_API std::string NewWord(std::span<const std::string_view> alfabets);

// Makes one word of the given shape, as New does, with every draw taken
// from engine (std::mt19937_64, std::random_device or a cryptographic
// engine; a variable or a temporary, as std::shuffle takes it); draws are
// unbiased. Uses no global state. Throws as New does. Instantiated in the
// caller's code for the caller's engine, and hidden there, so that a
// caller's shared library does not export it.
template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
[[gnu::visibility("hidden")]] std::string Word(Shape shape, G&& engine);

// The Shannon entropy, in bits, of the words of this shape: each kind of
// first letter comes with chance one half, whatever its number of words.
// 17.46 for Shape{}, 20.67 for Shape{6, 0}.
PRONIX_API double EntropyBits(Shape shape);

namespace detail {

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

// The one word maker behind New and Word.
PRONIX_API std::string MakeWord(std::int64_t letters, std::int64_t digits,
                                Drawer draw);

}  // namespace detail

template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
    std::string Word(Shape shape, G&& engine) {
  auto draw = [&engine](std::uint64_t n) {
    return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(engine);
  };
  return detail::MakeWord(shape.letters, shape.digits, detail::Drawer(draw));
}

}  // namespace pronix
