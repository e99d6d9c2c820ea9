// The command's runs that take long: many at once, and loops of -r watched
// for three or four of its periods.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/process.hpp"
#include "testing/pronix_command.hpp"

namespace {

using harness::Command;
using harness::FileSizeLimit;
using harness::LimitFileSize;
using harness::Process;
using harness::Pronix;
using harness::Result;
using harness::SignalName;
using harness::Sink;

// Runs released at the same moment start a few milliseconds apart at
// most, so among 200 of them many read the clock within the same
// millisecond: only a seed taken to the nanosecond keeps their words
// apart (a seed in milliseconds repeated words in every trial run). Each
// run waits, forked but not yet started, until the test closes the pipe
// that all of them read.
//
// Two runs that read the clock at the same nanosecond make the same word,
// as they must; a loaded virtual machine's clock gives that value to two
// processes that read it at once more often than chance would (kvm-clock
// keeps it from going back between processors). So each run reads the
// clock too, as it is released, just before it starts the command, and
// the words may repeat twice as often as those readings do, and 3 times
// more: what this clock gives at this moment. A seed in milliseconds
// repeated words 5 to 12 times even at a load of 100, where the runs
// spread over seconds.
TEST(Command, RunsReleasedTogetherMakeDifferentWords) {
  constexpr std::size_t kRuns = 200;
  int barrier[2], readings[2];
  ASSERT_EQ(pipe2(barrier, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(readings, O_CLOEXEC), 0);
  const char* const argv[] = {
      harness::kPronix.c_str(), "-p", "6", "-d", "12", nullptr};
  std::vector<std::unique_ptr<Process>> runs;
  for (std::size_t i = 0; i < kRuns; ++i) {
    runs.push_back(std::make_unique<Process>(
        [&] {
          close(barrier[1]);
          close(readings[0]);
          char byte;
          while (read(barrier[0], &byte, 1) < 0 && errno == EINTR) {
          }
          const std::int64_t now =
              std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
          if (write(readings[1], &now, sizeof now) !=
              static_cast<ssize_t>(sizeof now)) {
            return 126;
          }
          execv(argv[0], const_cast<char* const*>(argv));
          return 127;
        },
        std::chrono::seconds(30)));
  }
  close(barrier[0]);
  close(barrier[1]);
  close(readings[1]);
  std::set<std::string> words;
  for (const auto& run : runs) {
    const Result r = run->Wait();
    ASSERT_EQ(r.status, 0) << r.err;
    words.insert(r.err);
  }
  std::set<std::int64_t> nanoseconds, milliseconds;
  std::int64_t now;
  while (read(readings[0], &now, sizeof now) ==
         static_cast<ssize_t>(sizeof now)) {
    nanoseconds.insert(now);
    milliseconds.insert(now / 1000000);
  }
  close(readings[0]);
  const std::size_t repeated_readings = kRuns - nanoseconds.size();
  EXPECT_LE(kRuns - words.size(), 2 * repeated_readings + 3)
      << words.size() << " words from " << kRuns << " runs, "
      << nanoseconds.size() << " readings of the clock in nanoseconds, "
      << milliseconds.size() << " in milliseconds";
}

TEST(Faults, RepeatGoesOnWhenItsWordsAreLost) {
  const Sink sinks[] = {Sink::kBrokenPipe, Sink::kClosed, Sink::kFull};
  std::vector<std::unique_ptr<Process>> runs;
  for (Sink sink : sinks) {
    Command c = Pronix({"-r"});
    c.err = sink;
    runs.push_back(std::make_unique<Process>(c));
  }
  // A process that died of the first write would be gone long before
  // this; one that is slow to start passes anyway, never fails falsely.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  for (std::size_t i = 0; i < std::size(sinks); ++i) {
    const int sink = static_cast<int>(sinks[i]);
    EXPECT_TRUE(runs[i]->Running()) << sink;
    runs[i]->Kill(SIGTERM);
    const Result r = runs[i]->Wait();
    EXPECT_EQ(r.signal, SIGTERM) << sink;
    EXPECT_EQ(r.out, "") << sink;
  }
}

// The first word fits; the line breaks and words after it do not, and the
// loop goes on until a signal ends it.
TEST_F(FileSizeLimit, RepeatGoesOnPastTheLimit) {
  Command c = ToFile({"-r"});
  LimitFileSize(c, 5);
  Process p(c);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Size(c.err_file) < 5 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(Size(c.err_file), 5);
  // Four periods of 300 ms: a process that died at the next write is gone
  // by then; one slowed down by a busy machine passes, never fails falsely.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  p.Kill(SIGTERM);
  const Result e = p.Wait();
  EXPECT_EQ(SignalName(e.signal), SignalName(SIGTERM));
  EXPECT_EQ(Size(c.err_file), 5);
}

}  // namespace
