#include "flag/write.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace flag {

void WriteAll(int fd, std::string_view text) {
  // The loop only finishes what a short write left, so nothing is
  // half-written to a non-blocking descriptor.
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace flag
