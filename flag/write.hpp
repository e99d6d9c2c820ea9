// Unbuffered output to a file descriptor, as the option set and the
// command write their text.
#pragma once

#include <string_view>

namespace flag {

// Writes text to fd at once, in one write(2) call unless the system takes
// only part of it. Errors are dropped: a closed or full stream loses the
// text, and a non-blocking one that fills up keeps the part it took. A
// pipe whose reader has gone raises SIGPIPE as usual.
void WriteAll(int fd, std::string_view text);

}  // namespace flag
