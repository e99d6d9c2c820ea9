// Writing a string as a double-quoted, escaped string literal.
#pragma once

#include <string>
#include <string_view>

#include "base/internal_api.hpp"

namespace pronix::base {

// Returns s between double quotes. A double quote or backslash gets a
// backslash; printable characters (letters, marks, numbers, punctuation,
// symbols and the ASCII space, non-ASCII ones included) stay as they are;
// \a \b \f \n \r \t \v by name; other characters below the space as \xhh;
// other non-printable characters as \uhhhh or \Uhhhhhhhh; each byte that is
// not part of valid UTF-8 as \xhh. Hex digits are lowercase.
PRONIX_INTERNAL std::string Quote(std::string_view s);

}  // namespace pronix::base
