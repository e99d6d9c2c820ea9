// Unbuffered output to a file descriptor, as the libraries and the programs
// write their text.
#pragma once

#include <string_view>

#include "base/internal_api.hpp"

namespace pronix::base {

// Writes all of text to fd at once, in one write(2) call unless the system
// takes only part of it; a short write is followed by another for the rest
// and an interrupted one is retried. Returns 0, or the errno value of the
// failure that stopped it (EIO for a write that took nothing), with the
// text written so far left in place: a closed or full stream, or a
// non-blocking one that filled up (EAGAIN). A pipe whose reader has gone
// raises SIGPIPE as usual. Callers that may lose text ignore the result.
PRONIX_INTERNAL int WriteAll(int fd, std::string_view text);

}  // namespace pronix::base
