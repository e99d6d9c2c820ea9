#include "base/random_bytes.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "testing/process.hpp"
#include "testing/seccomp.hpp"
#include "testing/temp_dir.hpp"

namespace pronix::base {
namespace {

// How a call ended: "ok", or the errno value of its std::system_error and
// its message.
std::string Outcome(const std::function<void()>& call) {
  try {
    call();
    return "ok";
  } catch (const std::system_error& e) {
    const bool generic = e.code().category() == std::generic_category();
    return std::to_string(e.code().value()) +
           (generic ? " " : " (not generic) ") + e.what();
  }
}

// What the call gives, run in a child with a time limit, so that a call
// that waits or loops for ever fails the test instead of hanging it. The
// child's first line is Outcome's; filter, when set, is installed first
// (false: the child reports "no filter").
std::string InChild(const std::function<void()>& call,
                    const std::function<bool()>& filter = nullptr) {
  harness::Process child(
      [&] {
        const std::string said =
            filter && !filter() ? std::string("no filter") : Outcome(call);
        const std::string line = said + "\n";
        return write(STDOUT_FILENO, line.data(), line.size()) ==
                       static_cast<ssize_t>(line.size())
                   ? 0
                   : 1;
      },
      std::chrono::seconds(20));
  const harness::Result r = child.Wait();
  if (r.timed_out) return "still running after 20 s";
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out.empty() ? r.out : r.out.substr(0, r.out.size() - 1);
}

// The descriptors this process has open.
std::vector<std::string> OpenDescriptors() {
  return harness::Names("/proc/self/fd");
}

// Whether none of the 4 KiB blocks of bytes is all zeros, as a buffer
// filled only in part would leave the rest (a random block is all zeros
// with chance 2^-32768).
bool EveryBlockFilled(const std::vector<unsigned char>& bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += 4096) {
    const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(
                                         std::min(at + 4096, bytes.size()));
    if (std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at), end,
                    [](unsigned char b) { return b == 0; })) {
      return false;
    }
  }
  return true;
}

std::vector<unsigned char> FromDevice(const char* path, std::size_t size) {
  std::vector<unsigned char> bytes(size, 0);
  ReadRandomDevice(path, bytes.data(), bytes.size());
  return bytes;
}

// Only the kernel's random device is read. Whatever else sits at the path
// is refused at once, ENODEV with the path in the message: a regular file
// (an image that captured one), which would give the same bytes every run;
// /dev/zero, read for ever with the same bytes; /dev/null, which ends at
// once; a FIFO, which would hold the caller in open until a writer came;
// a folder. Each call is made in a child, so one that waits or loops fails
// by the child's time limit.
TEST(ReadRandomDevice, RefusesAllButTheKernelsRandomDevice) {
  const harness::TempDir dir;
  const std::string captured = dir.Write("captured", std::string(65536, 'k'));
  const std::string fifo = dir.Fifo("fifo");
  const std::string zero_link = dir.Path("zero");
  const std::string urandom_link = dir.Path("urandom");
  ASSERT_EQ(symlink("/dev/zero", zero_link.c_str()), 0);
  ASSERT_EQ(symlink("/dev/urandom", urandom_link.c_str()), 0);
  const auto refused = [](const std::string& path) {
    return std::to_string(ENODEV) + " " + path +
           " is not the kernel's random device: " + std::strerror(ENODEV);
  };
  const auto missing = [](const std::string& path) {
    return std::to_string(ENOENT) + " " + path + ": " + std::strerror(ENOENT);
  };
  struct Case {
    std::string path;
    std::string outcome;
  };
  const Case cases[] = {
      {"/dev/urandom", "ok"},
      {"/dev/random", "ok"},
      {urandom_link, "ok"},
      {captured, refused(captured)},
      {fifo, refused(fifo)},
      {"/dev/zero", refused("/dev/zero")},
      {zero_link, refused(zero_link)},
      {"/dev/null", refused("/dev/null")},
      {dir.path(), refused(dir.path())},
      {dir.Path("none"), missing(dir.Path("none"))},
      {"", missing("")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InChild([&c] {
                if (!EveryBlockFilled(FromDevice(c.path.c_str(), 4088))) {
                  throw std::system_error(EIO, std::generic_category(),
                                          "zeros");
                }
              }),
              c.outcome);
  }
}

// The device is opened close-on-exec, so that a program started meanwhile
// does not inherit it, never as a controlling terminal, and without
// waiting: a filter fails every open that lacks one of the three.
TEST(ReadRandomDevice, OpensAsADevicesReaderShould) {
  const std::string said =
      InChild([] { FromDevice("/dev/urandom", 4088); },
              [] {
                return harness::FailCallLacking(
                    SYS_openat, 2, O_CLOEXEC | O_NOCTTY | O_NONBLOCK, EACCES);
              });
  if (said == "no filter") GTEST_SKIP() << "no seccomp filter here";
  EXPECT_EQ(said, "ok");
}

// Each call closes what it opened, whether it read or refused: two
// thousand calls, twice the common limit of open descriptors, leave this
// process with the descriptors it had.
TEST(ReadRandomDevice, LeavesNoDescriptorOpen) {
  const harness::TempDir dir;
  const std::string captured = dir.Write("captured", std::string(8192, 'k'));
  const std::vector<std::string> before = OpenDescriptors();
  for (int i = 0; i < 2000; ++i) {
    std::uint64_t value = 0;
    ReadRandomDevice("/dev/urandom", &value, sizeof value);
    EXPECT_THROW(ReadRandomDevice(captured.c_str(), &value, sizeof value),
                 std::system_error);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

std::atomic<int> handled{0};
void CountSignal(int) { ++handled; }

// A signal whose handler was installed without SA_RESTART, sent over and
// over while a large read is under way, cuts the read short (or, on
// kernels before 5.18, makes it fail with EINTR): the read goes on until
// every byte is filled.
TEST(ReadRandomDevice, ReadsOnThroughSignals) {
  struct sigaction sa = {};
  sa.sa_handler = &CountSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  struct sigaction old;
  ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);
  handled = 0;
  std::vector<unsigned char> bytes(8 << 20, 0);
  std::atomic<bool> done{false};
  std::string outcome;
  std::thread reader([&] {
    outcome = Outcome(
        [&] { ReadRandomDevice("/dev/urandom", bytes.data(), bytes.size()); });
    done = true;
  });
  const pthread_t thread = reader.native_handle();
  while (!done) {
    pthread_kill(thread, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  reader.join();
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(outcome, "ok");
  EXPECT_GT(handled, 0);
  EXPECT_TRUE(EveryBlockFilled(bytes));
}

// getrandom refused, as a seccomp profile or an old kernel refuses it:
// RandomBytes reads the device instead, refill after refill, and leaves
// no descriptor open; a device that is not the kernel's fails as
// ReadRandomDevice does.
TEST(RandomBytes, WithoutGetrandomReadsTheDevice) {
  const harness::TempDir dir;
  const std::string captured = dir.Write("captured", std::string(65536, 'k'));
  for (const int e : {ENOSYS, EPERM}) {
    SCOPED_TRACE(std::strerror(e));
    const auto refused = [e] { return harness::FailCall(SYS_getrandom, e); };
    const std::string said = InChild(
        [] {
          const std::vector<std::string> before = OpenDescriptors();
          std::set<std::uint64_t> seen;
          for (int i = 0; i < 2000; ++i) {
            std::uint64_t values[16] = {};
            RandomBytes(values, sizeof values);
            seen.insert(values, values + 16);
          }
          if (seen.size() != 2000 * 16)
            throw std::system_error(EIO, std::generic_category(), "repeats");
          if (OpenDescriptors() != before)
            throw std::system_error(EMFILE, std::generic_category(), "leaks");
        },
        refused);
    if (said == "no filter") GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(said, "ok");
    EXPECT_EQ(
        InChild(
            [&captured] {
              SetRandomDeviceForTesting(captured.c_str());
              std::uint64_t value;
              RandomBytes(&value, sizeof value);
            },
            refused),
        std::to_string(ENODEV) + " " + captured +
            " is not the kernel's random device: " + std::strerror(ENODEV));
  }
}

// Other failures of getrandom are reported as they are, named.
TEST(RandomBytes, ReportsWhatGetrandomSays) {
  for (const int e : {EFAULT, EIO, EAGAIN}) {
    const std::string said = InChild(
        [] {
          std::uint64_t value;
          RandomBytes(&value, sizeof value);
        },
        [e] { return harness::FailCall(SYS_getrandom, e); });
    if (said == "no filter") GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(said, std::to_string(e) + " getrandom: " + std::strerror(e));
  }
  // A getrandom that gives 0 bytes would be asked again for ever.
  EXPECT_EQ(InChild(
                [] {
                  std::uint64_t value;
                  RandomBytes(&value, sizeof value);
                },
                [] { return harness::FailCall(SYS_getrandom, 0); }),
            std::to_string(EIO) + " getrandom: " + std::strerror(EIO));
}

}  // namespace
}  // namespace pronix::base
