// Unbuffered output to a file descriptor, as the libraries and the programs
// write their text.
#pragma once

#include <string_view>

#include "base/internal_api.hpp"
#include "pronix/base.hpp"

namespace pronix::base {

// Writes all of text to fd at once, in one write(2) call unless the system
// takes only part of it; a short write is followed by another for the rest
// and an interrupted one is retried. Fails, with the text written so far
// left in place, with the system's description of what stopped it as the
// message (Describe: "no space left on device"): a closed or full stream,
// a non-blocking one that filled up ("resource temporarily unavailable"),
// or a write that took nothing and reported no error ("input/output
// error"), which is not tried again. A pipe whose reader has gone raises
// SIGPIPE as usual. A caller that may lose text drops the result, with
// static_cast<void>.
PRONIX_INTERNAL Error WriteAll(int fd, std::string_view text);

}  // namespace pronix::base
