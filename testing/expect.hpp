// What several tests expect of the command's output, and what the build
// they run in can show them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <regex>
#include <string>
#include <string_view>

namespace harness {

// One word of the default shape, three letters and two digits, as an
// extended regular expression without anchors (testing/default_word.ere).
inline constexpr const char* kDefaultWord = PRONIX_DEFAULT_WORD;

// Whether all of s is one word of the default shape.
inline bool IsDefaultWord(const std::string& s) {
  static const std::regex word(kDefaultWord, std::regex::extended);
  return std::regex_match(s, word);
}

// Whether text holds at least `breaks` line breaks and `tail` bytes after
// the last one: a predicate for Process::ReadErrUntil. The line break and
// the word after it are two writes, so waiting for the word's bytes keeps
// a signal sent next from landing between them.
inline auto Lines(long breaks, std::size_t tail = 0) {
  return [=](const std::string& text) {
    const std::size_t last = text.rfind('\n');
    const std::size_t after =
        last == std::string::npos ? text.size() : text.size() - last - 1;
    return std::count(text.begin(), text.end(), '\n') >= breaks &&
           after >= tail;
  };
}

// Escapes s for use as a POSIX extended regular expression matching exactly
// s, so that a death test compares the whole of standard error.
inline std::string Exactly(std::string_view s) {
  std::string out = "^";
  for (char c : s) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
      out += '\\';
    }
    out += c;
  }
  return out + "$";
}

// Whether this test, and the code under test built like it, runs under
// AddressSanitizer (GCC's macro, or clang's feature test).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Whether a request that the allocator cannot meet shows as bad_alloc:
// AddressSanitizer's operator new ends the process instead of throwing.
inline constexpr bool kHugeAllocationsThrow = !kAddressSanitizer;

}  // namespace harness
