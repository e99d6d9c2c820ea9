// WriteAll on pipes, full ones, non-blocking ones and descriptors that
// fail: what it writes and what it reports. Its retries after a signal
// are in write_native_only_test.cpp.
#include "base/write.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/write_testing.hpp"
#include "testing/print_error.hpp"
#include "testing/process.hpp"
#include "testing/seccomp.hpp"

namespace pronix::base {
namespace {

TEST(WriteAll, WritesLongTextsWhole) {
  Pipe pipe;
  const std::string text = Pattern(1 << 20);  // many times a pipe's buffer
  std::string got;
  std::thread reader([&] { got = Drain(pipe.fds[0]); });
  EXPECT_EQ(WriteAll(pipe.fds[1], text), Error());
  pipe.CloseWriteEnd();
  reader.join();
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text);
}

// A full non-blocking pipe: WriteAll returns at once with the part that
// fitted written, instead of waiting for room.
TEST(WriteAll, NonBlockingDescriptorKeepsThePartItTook) {
  Pipe pipe;
  ASSERT_GT(pipe.capacity, 0);
  ASSERT_EQ(fcntl(pipe.fds[1], F_SETFL, O_NONBLOCK), 0);
  const std::string text = Pattern(static_cast<std::size_t>(pipe.capacity) * 3);
  // A WriteAll that waited for room would wait for ever: the reader only
  // reads after it returns.
  alarm(20);
  const Error error = WriteAll(pipe.fds[1], text);
  alarm(0);
  EXPECT_EQ(error, Error("resource temporarily unavailable"));
  pipe.CloseWriteEnd();
  const std::string got = Drain(pipe.fds[0]);
  EXPECT_TRUE(got == text.substr(0, static_cast<std::size_t>(pipe.capacity)));
}

// What stopped the loop, for a caller that reports it, in the system's
// words; success when all of the text went out.
TEST(WriteAll, ReportsWhatStoppedIt) {
  Pipe pipe;
  EXPECT_EQ(WriteAll(pipe.fds[1], "kaz42"), Error());
  EXPECT_EQ(WriteAll(pipe.fds[1], ""), Error());
  pipe.CloseWriteEnd();
  EXPECT_EQ(Drain(pipe.fds[0]), "kaz42");

  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(WriteAll(full, "kaz42"), Error("no space left on device"));
  close(full);

  const int closed = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(closed, 0);
  close(closed);
  EXPECT_EQ(WriteAll(closed, "kaz42"), Error("bad file descriptor"));
}

// A write that takes nothing and reports no error fails with EIO's
// description at once, where trying again would spin for ever. Run in a
// child under the filter; a loop that spins is ended by its time limit.
TEST(WriteAll, FailsForAWriteThatTakesNothing) {
  Pipe pipe;
  harness::Process child(
      [&] {
        if (!harness::FailCallOnDescriptor(SYS_write, pipe.fds[1], 0)) return 2;
        const Error err = WriteAll(pipe.fds[1], "kaz42");
        return err == Error("input/output error") ? 0 : 1;
      },
      std::chrono::seconds(10));
  const harness::Result r = child.Wait();
  if (r.status == 2) GTEST_SKIP() << "no seccomp filter here";
  EXPECT_FALSE(r.timed_out) << "WriteAll spun on a write that took nothing";
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace pronix::base
