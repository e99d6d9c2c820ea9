#include "base/write.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "base/read_file.hpp"

namespace pronix::base {

Error WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error(Describe(errno));
    // A file system that takes nothing and reports no error would have the
    // loop spin for ever.
    if (n == 0) return Error(Describe(EIO));
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace pronix::base
