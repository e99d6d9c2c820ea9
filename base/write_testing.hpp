// Pipes and texts for the tests of WriteAll: a pipe of the smallest
// size, a text whose bytes show a repeated or skipped piece, and a
// bounded read of a pipe to its end.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace pronix::base {

// Reads fd to its end, giving up after 10 s without data.
inline std::string Drain(int fd) {
  std::string text;
  for (;;) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return text + "<no end after 10 s>";
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return text;
    text.append(buf, static_cast<std::size_t>(n));
  }
}

// Distinct bytes at each position, so a repeated or skipped piece shows.
inline std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + i % 23);
  return s;
}

struct Pipe {
  Pipe() {
    if (pipe2(fds, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
    // The smallest pipe there is, so that filling it takes little.
    capacity = fcntl(fds[1], F_SETPIPE_SZ, 4096);
    if (capacity <= 0) capacity = fcntl(fds[1], F_GETPIPE_SZ);
  }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  void CloseWriteEnd() {
    close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
  int capacity = 0;
};

}  // namespace pronix::base
