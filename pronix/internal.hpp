// The word generator's table, shared by its units and their tests.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pronix::internal {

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

// The whole alphabet table, for tests to check that it never changes.
std::span<const std::string_view> Order();

}  // namespace pronix::internal
