#include "flag/write.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace flag {
namespace {

std::string Pattern(std::size_t size) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) text[i] = 'a' + i % 26;
  return text;
}

std::string ReadAll(int fd) {
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, n);
  return text;
}

TEST(WriteAll, WritesLongTextsWhole) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = Pattern(1 << 20);  // many times a pipe's buffer
  std::string got;
  std::thread reader([&] { got = ReadAll(fds[0]); });
  WriteAll(fds[1], text);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(got, text);
}

// A full non-blocking pipe: WriteAll returns at once with the part that
// fitted written, instead of waiting for room.
TEST(WriteAll, NonBlockingDescriptorKeepsThePartItTook) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int room = fcntl(fds[1], F_SETPIPE_SZ, 4096);
  ASSERT_GT(room, 0);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  const std::string text = Pattern(static_cast<std::size_t>(room) * 3);
  // A WriteAll that waited for room would wait for ever: the reader only
  // reads after it returns.
  alarm(20);
  WriteAll(fds[1], text);
  alarm(0);
  close(fds[1]);
  const std::string got = ReadAll(fds[0]);
  close(fds[0]);
  EXPECT_EQ(got, text.substr(0, static_cast<std::size_t>(room)));
}

}  // namespace
}  // namespace flag
