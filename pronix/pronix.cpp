#include "pronix/pronix.hpp"

#include <sys/sysinfo.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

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

// What the machine could ever give the process: its memory and swap
// together. A word past that is refused before the allocator sees it, since
// some allocators (sanitizers, memory checkers) end the process on such a
// request instead of throwing bad_alloc.
std::uint64_t memoryLimit() {
  struct sysinfo info = {};
  std::uint64_t bytes = 0;
  if (sysinfo(&info) != 0 ||
      __builtin_add_overflow(info.totalram, info.totalswap, &bytes) ||
      __builtin_mul_overflow(bytes, info.mem_unit, &bytes)) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return bytes;
}

bool startWithVowel() { return internal::CurrentDraw()(2) == 1; }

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
  const std::int64_t last = static_cast<std::int64_t>(order.size()) - 1;
  if (size >= last + 1) size = last;
  // A negative count has no letters to give; it is read as 0, like a
  // negative digit count, and the coin is still tossed.
  if (size < 0) size = 0;
  const bool vowel_first = startWithVowel();
  return std::span(order).subspan(vowel_first ? 1 : 0,
                                  static_cast<std::size_t>(size));
}

std::span<const std::string_view> Order() { return order; }

}  // namespace internal

std::optional<std::string> NewWord(std::span<const std::string_view> alfabets) {
  std::string buf;
  try {
    buf.resize(alfabets.size());
  } catch (const std::exception&) {  // bad_alloc or length_error
    return std::nullopt;
  }
  const internal::DrawFunction draw = internal::CurrentDraw();
  for (std::size_t i = 0; i < alfabets.size(); ++i) {
    buf[i] = alfabets[i][draw(alfabets[i].size())];
  }
  return buf;
}

std::optional<std::string> New() {
  const std::span<const std::string_view> alfabets =
      internal::prefixAlfabets(PrefixLength);
  const std::uint64_t digits =
      DigitLength > 0 ? static_cast<std::uint64_t>(DigitLength) : 0;
  // The table is never extended in place: the word's own list gets a copy
  // of the letter run, then the digit alphabets.
  std::vector<std::string_view> alf;
  // The list and the word are held at the same time.
  constexpr std::uint64_t kBytesPerCharacter = sizeof(std::string_view) + 1;
  if (alfabets.size() + digits > memoryLimit() / kBytesPerCharacter) {
    return std::nullopt;
  }
  try {
    if (digits > alf.max_size() - alfabets.size()) return std::nullopt;
    alf.reserve(alfabets.size() + digits);
  } catch (const std::exception&) {  // bad_alloc or length_error
    return std::nullopt;
  }
  alf.assign(alfabets.begin(), alfabets.end());
  alf.insert(alf.end(), digits, kDigits);
  return NewWord(alf);
}

}  // namespace pronix
