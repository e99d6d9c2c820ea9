// Reading a signed 64-bit integer from option text.
#pragma once

#include <cstdint>
#include <string_view>

#include "pronix/base.hpp"

namespace pronix::flag {

using base::Error;

// Parses an optional "+" or "-", then "0x"/"0X" and hexadecimal digits, a
// leading "0" and octal digits, or decimal digits. Nothing else is allowed:
// no blanks, no digit separators. Digits are read left to right; the first
// problem met decides the error, "parse error" or "value out of range". On
// success *out holds the value; on an error *out is untouched.
Error ParseInt64(std::string_view text, std::int64_t* out);

}  // namespace pronix::flag
