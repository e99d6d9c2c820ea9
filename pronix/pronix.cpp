#include "pronix/pronix.hpp"

#include <sys/sysinfo.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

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

// Room for the list of the longest letter run and ten digits.
constexpr std::size_t kInlineAlfabets = 16;

// Releases a list that was allocated raw, to be filled without zeroing.
struct FreeList {
  void operator()(std::string_view* list) const { ::operator delete(list); }
};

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
  // Every path returns `word`, so it is built in the caller's place and
  // never moved.
  std::optional<std::string> word;
  try {
    word.emplace(alfabets.size(), '\0');
  } catch (const std::exception&) {  // bad_alloc or length_error
    return word;
  }
  char* out = word->data();
  const internal::DrawFunction draw = internal::CurrentDraw();
  for (const std::string_view alfabet : alfabets) {
    *out++ = alfabet[draw(alfabet.size())];
  }
  return word;
}

std::optional<std::string> New() {
  const std::span<const std::string_view> alfabets =
      internal::prefixAlfabets(PrefixLength);
  const std::uint64_t digits =
      DigitLength > 0 ? static_cast<std::uint64_t>(DigitLength) : 0;
  // The table is never extended in place: the word's own list gets a copy
  // of the letter run, then the digit alphabets. A short word's list lives
  // on the stack, and no list is zeroed before it is filled: for a default
  // word an allocation and a zeroing pass cost half as much again as its
  // draws, and for a long one a pass over memory it then writes anyway.
  alignas(std::string_view)
      std::byte inline_alf[kInlineAlfabets * sizeof(std::string_view)];
  std::unique_ptr<std::string_view, FreeList> heap_alf;
  std::string_view* first = reinterpret_cast<std::string_view*>(inline_alf);
  if (digits > kInlineAlfabets - alfabets.size()) {
    constexpr std::uint64_t kMaxEntries =
        PTRDIFF_MAX / sizeof(std::string_view);
    if (digits > kMaxEntries - alfabets.size()) return std::nullopt;
    // The list and the word are held at the same time.
    constexpr std::uint64_t kBytesPerCharacter = sizeof(std::string_view) + 1;
    if (alfabets.size() + digits > memoryLimit() / kBytesPerCharacter) {
      return std::nullopt;
    }
    heap_alf.reset(static_cast<std::string_view*>(::operator new(
        (alfabets.size() + digits) * sizeof(std::string_view), std::nothrow)));
    if (heap_alf == nullptr) return std::nullopt;
    first = heap_alf.get();
  }
  std::string_view* next = first;
  for (const std::string_view alfabet : alfabets) {
    next = std::construct_at(next, alfabet) + 1;
  }
  for (std::uint64_t i = 0; i < digits; ++i) {
    next = std::construct_at(next, kDigits) + 1;
  }
  return NewWord(std::span(std::launder(first), next));
}

}  // namespace pronix
