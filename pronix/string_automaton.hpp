// An automaton that finds any of a set of strings in a text (Aho and
// Corasick, "Efficient string matching", 1975), and counts the texts of
// given alphabets that hold none of them, a count per state and place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pronix {

// How many texts of a run of alphabets hold none of the strings.
struct Tally {
  // Exactly, saturating at the largest std::uint64_t.
  std::uint64_t exact = 0;
  // As scaled * 2^exponent * t^steady, t the characters of Count's tail,
  // scaled kept to some 59 significant bits: exact (and equal to `exact`)
  // while exponent and steady are 0.
  std::uint64_t scaled = 0;
  std::int64_t exponent = 0;
  std::uint64_t steady = 0;
  // No text of the alphabets holds a string: the count is their product.
  bool all = true;
};

class StringAutomaton {
 public:
  // The automaton of strings over `symbols`, the characters that strings
  // and texts are made of (distinct). Every string is non-empty and holds
  // only symbols. Throws std::length_error when the strings are too long
  // together for its states' 32-bit numbers, std::bad_alloc when its
  // tables do not fit in memory.
  StringAutomaton(std::span<const std::string_view> strings,
                  std::string_view symbols);

  // Whether text, of symbols only, holds one of the strings.
  bool Contains(std::string_view text) const;

  // The texts that hold none of the strings, of one character of head[i]
  // at each place i and then one of tail at each of tail_count places.
  // Every alphabet is non-empty, of symbols only, each once. Takes time in
  // proportion to the places times the states that the texts' beginnings
  // reach, times the alphabets' characters; but once a place of tail loses
  // no text and leads from the states it starts in to the same states,
  // every place after it does the same, and each is a factor (steady).
  Tally Count(std::span<const std::string_view> head, std::string_view tail,
              std::uint64_t tail_count) const;

  std::size_t states() const { return ends_.size(); }

 private:
  std::uint32_t Next(std::uint32_t state, char c) const {
    return next_[state * symbols_ + symbol_[static_cast<unsigned char>(c)]];
  }

  // Each character's number among the symbols.
  std::array<std::uint8_t, 256> symbol_{};
  std::size_t symbols_ = 0;
  // The state after each state and symbol, symbols_ a state.
  std::vector<std::uint32_t> next_;
  // Whether a string ends at the state: its own or a suffix's.
  std::vector<std::uint8_t> ends_;
};

}  // namespace pronix
