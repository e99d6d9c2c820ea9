#include "flag/parse_int.hpp"

#include <cstdint>
#include <limits>
#include <string_view>

#include "pronix/flag.hpp"

namespace pronix::flag {

namespace {

// The value of c as a digit of radix, or radix itself when it is none.
unsigned digitValue(char c, unsigned radix) {
  unsigned d = radix;
  if (c >= '0' && c <= '9') {
    d = static_cast<unsigned>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    d = static_cast<unsigned>(c - 'a') + 10;
  } else if (c >= 'A' && c <= 'F') {
    d = static_cast<unsigned>(c - 'A') + 10;
  }
  return d < radix ? d : radix;
}

Error syntaxError() { return Error("parse error"); }
Error rangeError() { return Error("value out of range"); }

}  // namespace

Error ParseInt64(std::string_view text, std::int64_t* out) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return syntaxError();

  unsigned radix = 10;
  if (text.size() >= 3 && text[0] == '0' &&
      (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    text.remove_prefix(2);
  } else if (text[0] == '0') {
    // The leading zero is itself an octal digit, so a lone "0" reads as zero
    // and "0x" fails on its "x" like any other stray character.
    radix = 8;
  }

  // The magnitude is gathered unsigned so that -2^63 fits on its way in; the
  // loop stops at the first fault, which is what decides the reason.
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t magnitude = 0;
  for (char c : text) {
    const unsigned d = digitValue(c, radix);
    if (d == radix) return syntaxError();
    if (magnitude > (kMax - d) / radix) return rangeError();
    magnitude = magnitude * radix + d;
  }

  constexpr std::uint64_t kMaxPositive =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > kMaxPositive + 1) return rangeError();
    // Negating in unsigned arithmetic is exact modulo 2^64, and the range
    // check above leaves only results that the signed type can hold.
    *out = static_cast<std::int64_t>(~magnitude + 1);
  } else {
    if (magnitude > kMaxPositive) return rangeError();
    *out = static_cast<std::int64_t>(magnitude);
  }
  return {};
}

}  // namespace pronix::flag
