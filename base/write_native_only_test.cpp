// WriteAll on a blocking pipe while a signal whose handler was installed
// without SA_RESTART arrives: the write that it interrupts must be tried
// again, and the rest of a write that it cut short must follow. The signal
// is sent only once this thread sleeps inside write(2), so each case takes
// the same road every run.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "base/write.hpp"
#include "base/write_testing.hpp"
#include "testing/print_error.hpp"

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

// Writes `first` (which fits), then `text` from this thread while another
// thread waits for the write to sleep, signals this thread once, and reads
// the pipe to its end. Returns what came through.
std::string WriteThroughASignal(const std::string& first,
                                const std::string& text) {
  Interruptible interruptible;
  Pipe pipe;
  EXPECT_EQ(WriteAll(pipe.fds[1], first), Error());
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
  EXPECT_EQ(WriteAll(pipe.fds[1], text), Error());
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

}  // namespace
}  // namespace pronix::base
