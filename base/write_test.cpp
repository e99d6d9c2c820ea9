// WriteAll on a blocking pipe while a signal whose handler was installed
// without SA_RESTART arrives: the write that it interrupts must be tried
// again, and the rest of a write that it cut short must follow. The signal
// is sent only once this thread sleeps inside write(2), so each case takes
// the same road every run.
#include "base/write.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "testing/print_error.hpp"
#include "testing/process.hpp"
#include "testing/seccomp.hpp"

namespace pronix::base {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> handled{0};
void CountSignal(int) { ++handled; }

// Installs the counting handler for SIGUSR1, without SA_RESTART, so that
// the signal makes a blocked write return, for the life of the object.
class Interruptible {
 public:
  Interruptible() {
    struct sigaction sa = {};
    sa.sa_handler = &CountSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGUSR1, &sa, &old_);
    handled = 0;
  }
  ~Interruptible() { sigaction(SIGUSR1, &old_, nullptr); }

 private:
  struct sigaction old_;
};

// Whether thread tid of this process sleeps in write(2) now.
bool BlockedInWrite(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  return static_cast<bool>(in >> number) && number == SYS_write;
}

// Waits, at most 10 s, for tid to sleep in write(2).
bool AwaitBlockedWrite(pid_t tid) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!BlockedInWrite(tid)) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Reads fd to its end, giving up after 10 s without data.
std::string Drain(int fd) {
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
std::string Pattern(std::size_t size) {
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

// Writes `first` (which fits), then `text` from this thread while another
// thread waits for the write to sleep, signals this thread once, and reads
// the pipe to its end. Returns what came through.
std::string WriteThroughASignal(const std::string& first,
                                const std::string& text) {
  Interruptible interruptible;
  Pipe pipe;
  WriteAll(pipe.fds[1], first);
  const pid_t writer = static_cast<pid_t>(syscall(SYS_gettid));
  const pthread_t self = pthread_self();
  std::string read;
  bool saw_block = false;
  std::thread reader([&] {
    saw_block = AwaitBlockedWrite(writer);
    pthread_kill(self, SIGUSR1);
    // Let the handler run and the write return before draining, or the
    // read could make room first and wake the writer without the signal.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (handled == 0 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    read = Drain(pipe.fds[0]);
  });
  WriteAll(pipe.fds[1], text);
  pipe.CloseWriteEnd();
  reader.join();
  EXPECT_TRUE(saw_block) << "the write never slept in the kernel";
  EXPECT_EQ(handled, 1);
  return read;
}

// The pipe is full before the write, so the signal comes before any byte
// is taken: write(2) fails with EINTR.
TEST(WriteAll, RetriesAWriteThatASignalInterrupted) {
  Pipe probe;
  const std::string first = Pattern(static_cast<std::size_t>(probe.capacity));
  const std::string text = "kaz42";
  const std::string read = WriteThroughASignal(first, text);
  EXPECT_EQ(read.size(), first.size() + text.size());
  EXPECT_TRUE(read == first + text)
      << "the text after the full pipe: " << read.substr(first.size());
}

// The pipe takes what fits and the write sleeps for room; the signal makes
// it return that count, and the rest must follow.
TEST(WriteAll, FinishesAWriteThatASignalCutShort) {
  Pipe probe;
  const std::string text =
      Pattern(3 * static_cast<std::size_t>(probe.capacity) + 17);
  const std::string read = WriteThroughASignal("", text);
  EXPECT_EQ(read.size(), text.size());
  EXPECT_TRUE(read == text);
}

TEST(WriteAll, WritesLongTextsWhole) {
  Pipe pipe;
  const std::string text = Pattern(1 << 20);  // many times a pipe's buffer
  std::string got;
  std::thread reader([&] { got = Drain(pipe.fds[0]); });
  WriteAll(pipe.fds[1], text);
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
