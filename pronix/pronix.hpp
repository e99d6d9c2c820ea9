// The word generator: short random words of alternating consonants and
// vowels followed by digits, such as "kaz42" or "ovi07".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pronix {

// Number of letters at the start of a word; 7 and above give 6, and 0 or
// below give none.
extern constinit std::int64_t PrefixLength;

// Number of digits after the letters; 0 or below give none.
extern constinit std::int64_t DigitLength;

// Makes one word from the current settings: a coin toss picks a consonant
// or a vowel to start, then one draw per letter and per digit. Returns
// nullopt, having drawn nothing but the coin, when the word cannot be held
// in memory.
std::optional<std::string> New();

// Returns one character per alphabet, character i drawn uniformly from
// alfabets[i]. Every alphabet must be non-empty. An empty list gives the
// empty string without drawing. Returns nullopt, having drawn nothing, when
// the word cannot be held in memory.
std::optional<std::string> NewWord(std::span<const std::string_view> alfabets);

namespace internal {

// The letter alphabets of a word of `size` letters: a read-only run of the
// alphabet table, vowel first or consonant first by one coin toss.
std::span<const std::string_view> prefixAlfabets(std::int64_t size);

// The whole alphabet table, for tests to check that it never changes.
std::span<const std::string_view> Order();

}  // namespace internal
}  // namespace pronix
