#include "flag/write.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace flag {

void WriteAll(int fd, std::string_view text) {
  // A short write is followed by another for the rest, and an interrupted
  // one is retried; any error ends the loop, so a non-blocking descriptor
  // that cannot take more (EAGAIN) keeps only the part it took.
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace flag
