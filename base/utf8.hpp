// Reading UTF-8 one character at a time, as the quoting and the checks of
// generated source agree on it.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/internal_api.hpp"

namespace pronix::base {

// The length in bytes of the character that s starts with, its code point
// in *cp; 0 when s is empty or does not start with valid UTF-8 (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate or a
// code point past U+10FFFF).
PRONIX_INTERNAL std::size_t DecodeUtf8(std::string_view s, char32_t* cp);

}  // namespace pronix::base
