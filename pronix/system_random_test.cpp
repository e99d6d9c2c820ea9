#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/random_bytes.hpp"
#include "pronix/pronix.hpp"
#include "pronix/wiped_page_testing.hpp"
#include "testing/process.hpp"
#include "testing/temp_dir.hpp"
#include "testing/together.hpp"

// The system calls that SystemRandom makes, as this test program sees
// them: its own getrandom and madvise stand in for the C library's, count
// the calls and can fail as a kernel might, and otherwise ask the kernel.
// Only SystemRandom calls them by these names; the C library's own calls
// (malloc's madvise among them) take its internal names.
namespace {

std::atomic<long> getrandom_calls{0};
// What the next calls of getrandom do instead of reading everything
// asked for: fail with errno, once or every time, or read at most this
// many bytes a call.
std::atomic<int> fail_getrandom_with{0};
std::atomic<bool> fail_getrandom_once{false};
std::atomic<std::size_t> getrandom_at_most{0};
// Whether getrandom reads nothing and returns 0; after 1000 such calls in
// a row it fails with ENOTRECOVERABLE, so that a caller that would ask for
// ever ends.
std::atomic<bool> getrandom_gives_nothing{false};
std::atomic<long> nothing_given{0};
// What madvise does: what the kernel does (or the emulator that this test
// runs under); refuse MADV_WIPEONFORK with EINVAL, as a kernel before
// Linux 4.14 does; or take every advice and act on none, as qemu-user
// does.
enum class Madvise { kKernel, kRefusesWipe, kTakesAnything };
std::atomic<Madvise> madvise_does{Madvise::kKernel};
// The page that madvise last took MADV_WIPEONFORK for.
std::atomic<void*> wiped_page{nullptr};
// What the next reads of the kernel's random device do: fail with EINTR,
// as where a signal comes before any byte, this many times; and read at
// most this many bytes a call, as where one cuts the read short.
std::atomic<int> device_reads_interrupted{0};
std::atomic<std::size_t> device_reads_at_most{0};

bool RandomDevice(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 &&
         (minor(st.st_rdev) == 9 || minor(st.st_rdev) == 8);
}

}  // namespace

extern "C" ssize_t getrandom(void* buf, std::size_t size, unsigned flags) {
  ++getrandom_calls;
  if (const int e = fail_getrandom_with.load()) {
    if (fail_getrandom_once) fail_getrandom_with = 0;
    errno = e;
    return -1;
  }
  if (getrandom_gives_nothing) {
    if (++nothing_given <= 1000) return 0;
    errno = ENOTRECOVERABLE;
    return -1;
  }
  if (const std::size_t most = getrandom_at_most.load()) {
    size = std::min(size, most);
  }
  return syscall(SYS_getrandom, buf, size, flags);
}

extern "C" ssize_t read(int fd, void* buf, std::size_t size) {
  if ((device_reads_interrupted > 0 || device_reads_at_most > 0) &&
      RandomDevice(fd)) {
    if (device_reads_interrupted > 0) {
      --device_reads_interrupted;
      errno = EINTR;
      return -1;
    }
    size = std::min(size, device_reads_at_most.load());
  }
  return syscall(SYS_read, fd, buf, size);
}

extern "C" int madvise(void* addr, std::size_t size, int advice) noexcept {
  switch (madvise_does.load()) {
    case Madvise::kKernel:
      break;
    case Madvise::kRefusesWipe:
      if (advice != MADV_WIPEONFORK) break;
      errno = EINVAL;
      return -1;
    case Madvise::kTakesAnything:
      return 0;
  }
  const int done = static_cast<int>(syscall(SYS_madvise, addr, size, advice));
  if (done == 0 && advice == MADV_WIPEONFORK) wiped_page = addr;
  return done;
}

namespace pronix {
namespace {

static_assert(std::uniform_random_bit_generator<SystemRandom>);
static_assert(SystemRandom::min() == 0);
static_assert(SystemRandom::max() == ~std::uint64_t{0});

std::vector<std::uint64_t> Values(std::size_t count) {
  SystemRandom random;
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(random());
  return out;
}

bool AllDistinct(std::vector<std::uint64_t> values) {
  std::sort(values.begin(), values.end());
  return std::adjacent_find(values.begin(), values.end()) == values.end();
}

// Runs body on a thread of its own, which starts with no buffer; an
// exception that it lets out fails the test.
template <typename F>
void OnNewThread(F body) {
  std::thread([&body] {
    try {
      body();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exception: " << e.what();
    }
  }).join();
}

// Restores the stand-ins' behaviour that a test changes.
class SystemRandomTest : public ::testing::Test {
 protected:
  void TearDown() override {
    fail_getrandom_with = 0;
    fail_getrandom_once = false;
    getrandom_at_most = 0;
    getrandom_gives_nothing = false;
    nothing_given = 0;
    madvise_does = Madvise::kKernel;
    device_reads_interrupted = 0;
    device_reads_at_most = 0;
    base::SetRandomDeviceForTesting(nullptr);
  }
};

// Two thousand values span four refills of the buffer: none repeats (by
// chance, with odds of about 2^-43), and no value is all zeros or holds
// only 32 random bits, as a buffer filled in part would give.
TEST_F(SystemRandomTest, ValuesNeverRepeatAndUseAllBits) {
  const std::vector<std::uint64_t> values = Values(2000);
  EXPECT_TRUE(AllDistinct(values));
  // Each bit is set in about half of 4096 values; 6 standard deviations
  // (32 each) apart from that, a test would fail once in 10^7 runs.
  const std::vector<std::uint64_t> more = Values(4096);
  for (int bit = 0; bit < 64; ++bit) {
    int set = 0;
    for (const std::uint64_t v : more) set += static_cast<int>((v >> bit) & 1);
    EXPECT_NEAR(set, 2048, 6 * 32) << "bit " << bit;
  }
}

// The buffer holds 511 values: 10,000 default words, 60,000 values, are a
// hundred and some calls, not one or more per word. Only where the system
// cannot wipe the buffer is each value a call of its own.
TEST_F(SystemRandomTest, AWordCostsNoSystemCallOfItsOwn) {
  OnNewThread([] {
    static_cast<void>(Values(1));  // the buffer exists
    const long before = getrandom_calls;
    for (int i = 0; i < 10000; ++i) {
      EXPECT_EQ(Word(Shape{}, SystemRandom{}).size(), 5u);
    }
    if (internal::SystemWipesOnFork()) {
      EXPECT_LE(getrandom_calls - before, 60000 / 511 + 1);
    } else {
      EXPECT_EQ(getrandom_calls - before, 60000);
    }
  });
}

// Each value is erased from the buffer as it is handed out, so that
// memory read later (a core dump, a swapped page) does not hold the values
// the program took: after 1, 300, all 511 and 512 values of a buffer, the
// thread's page holds none of them, while it still holds the values not
// handed out yet. Only where the system wipes the page in a child is
// there a buffer.
TEST_F(SystemRandomTest, ErasesEachValueItHandsOut) {
  OnNewThread([] {
    wiped_page = nullptr;
    SystemRandom random;
    std::vector<std::uint64_t> handed = {random()};
    const auto* page = static_cast<const std::uint64_t*>(wiped_page.load());
    if (!internal::SystemWipesOnFork()) {
      EXPECT_EQ(page, nullptr);
      return;
    }
    ASSERT_NE(page, nullptr);
    for (const std::size_t total : {1u, 300u, 511u, 512u}) {
      while (handed.size() < total) handed.push_back(random());
      const std::set<std::uint64_t> in_page(page, page + 4096 / 8);
      for (const std::uint64_t v : handed) {
        EXPECT_EQ(in_page.count(v), 0u) << "after " << total << ": " << v;
      }
      if (total != 511) {
        EXPECT_GT(in_page.size(), 2u) << "after " << total;
      }
    }
  });
}

// A signal may cut a large read short, or make it fail with EINTR; the
// buffer is filled all the same.
TEST_F(SystemRandomTest, ShortAndInterruptedReadsFillTheBuffer) {
  OnNewThread([] {
    getrandom_at_most = 100;
    std::vector<std::uint64_t> values = Values(1000);
    getrandom_at_most = 0;
    EXPECT_TRUE(AllDistinct(values));
    EXPECT_EQ(std::count(values.begin(), values.end(), 0), 0);
  });
  OnNewThread([] {
    fail_getrandom_with = EINTR;
    fail_getrandom_once = true;
    EXPECT_TRUE(AllDistinct(Values(100)));
  });
}

// Where the kernel has no getrandom or refuses it, the values come from
// the device, refill after refill, and each refill closes what it opened:
// a million values (some two thousand refills, twice the common limit of
// open descriptors; two thousand values where each is read on its own)
// leave the process with the descriptors it had.
TEST_F(SystemRandomTest, WithoutGetrandomReadsTheDevice) {
  for (const int e : {ENOSYS, EPERM}) {
    SCOPED_TRACE(std::strerror(e));
    OnNewThread([e] {
      fail_getrandom_with = e;
      const long before = getrandom_calls;
      const std::vector<std::uint64_t> values = Values(2000);
      EXPECT_GT(getrandom_calls, before);
      EXPECT_TRUE(AllDistinct(values));
      EXPECT_EQ(std::count(values.begin(), values.end(), 0), 0);

      const std::vector<std::string> open = harness::Names("/proc/self/fd");
      const std::size_t count = internal::SystemWipesOnFork() ? 1000000 : 2000;
      SystemRandom random;
      std::uint64_t all = 0;
      for (std::size_t i = 0; i < count; ++i) all |= random();
      EXPECT_EQ(all, ~std::uint64_t{0});
      EXPECT_EQ(harness::Names("/proc/self/fd"), open);
    });
  }
}

// A signal during the device's read, where its handler was installed
// without SA_RESTART, makes the read fail with EINTR before any byte or
// come back short after some: the refill reads on.
TEST_F(SystemRandomTest, WithoutGetrandomReadsTheDeviceThroughSignals) {
  for (const int e : {ENOSYS, EPERM}) {
    SCOPED_TRACE(std::strerror(e));
    OnNewThread([e] {
      fail_getrandom_with = e;
      device_reads_interrupted = 3;
      device_reads_at_most = 100;
      const std::vector<std::uint64_t> values = Values(1000);
      EXPECT_EQ(device_reads_interrupted, 0);
      EXPECT_TRUE(AllDistinct(values));
      EXPECT_EQ(std::count(values.begin(), values.end(), 0), 0);
    });
  }
}

// A kernel that gives no random bytes: std::system_error with the errno
// of the call that failed, EIO for one that gives 0 bytes, which would be
// asked again for ever, and the name of what failed. Where getrandom is
// missing or refused, only the kernel's random device is read: a regular
// file (a captured image, the same bytes every run), /dev/zero (the same
// bytes for ever), /dev/null or a folder at its path fail with ENODEV.
// Nothing of a failed refill is handed out, and the next one works.
TEST_F(SystemRandomTest, WithoutRandomBytesThrowsTheError) {
  const harness::TempDir dir;
  const std::string captured = dir.Write("urandom", std::string(65536, 'k'));
  struct Case {
    int getrandom_fails;  // 0: getrandom returns 0
    const char* device;
    int error;
    const char* named;
  };
  const Case cases[] = {
      {0, "/nonexistent/urandom", EIO, "getrandom"},
      {EINVAL, "/nonexistent/urandom", EINVAL, "getrandom"},
      {EFAULT, "/nonexistent/urandom", EFAULT, "getrandom"},
      {ENOSYS, "/nonexistent/urandom", ENOENT, "/nonexistent/urandom"},
      {EPERM, "/nonexistent/urandom", ENOENT, "/nonexistent/urandom"},
      {ENOSYS, "/dev/null", ENODEV, "/dev/null"},
      {EPERM, "/dev/zero", ENODEV, "/dev/zero"},
      {ENOSYS, captured.c_str(), ENODEV, captured.c_str()},
      {EPERM, captured.c_str(), ENODEV, captured.c_str()},
      {EPERM, "/", ENODEV, "/"},
  };
  for (const Case& c : cases) {
    OnNewThread([&c] {
      SCOPED_TRACE(::testing::Message() << "getrandom " << c.getrandom_fails
                                        << ", device " << c.device);
      base::SetRandomDeviceForTesting(c.device);
      fail_getrandom_with = c.getrandom_fails;
      getrandom_gives_nothing = c.getrandom_fails == 0;
      nothing_given = 0;
      try {
        SystemRandom{}();
        ADD_FAILURE() << "no exception";
      } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), c.error) << e.what();
        EXPECT_EQ(e.code().category(), std::generic_category());
        const std::string what = e.what();
        const std::string named = c.named;
        EXPECT_TRUE(
            what.rfind(named + ": ", 0) == 0 ||
            what.rfind(named + " is not the kernel's random device: ", 0) == 0)
            << what;
      }
      fail_getrandom_with = 0;
      getrandom_gives_nothing = false;
      base::SetRandomDeviceForTesting(nullptr);
      EXPECT_TRUE(AllDistinct(Values(600)));
    });
  }
}

// A kernel that cannot wipe the buffer in a child, or an emulator that
// only says it does, gets no buffer at all: one call a value.
TEST_F(SystemRandomTest, WithoutWipeOnForkEveryValueIsReadOnItsOwn) {
  for (const Madvise does : {Madvise::kRefusesWipe, Madvise::kTakesAnything}) {
    OnNewThread([does] {
      madvise_does = does;
      const long before = getrandom_calls;
      EXPECT_TRUE(AllDistinct(Values(50)));
      EXPECT_EQ(getrandom_calls - before, 50);
    });
  }
}

// Values drawn by several threads at once, each from its own buffer: none
// is handed to two of them, and each thread's buffer is its own.
TEST_F(SystemRandomTest, ThreadsDrawAtOnce) {
  const auto drawn =
      harness::Together(4, [](std::size_t) { return Values(5000); });
  std::vector<std::uint64_t> all;
  for (const auto& mine : drawn)
    all.insert(all.end(), mine.begin(), mine.end());
  EXPECT_TRUE(AllDistinct(all));
}

// A thread_local destructor that runs after the thread's buffer is gone
// still draws, each value read on its own.
std::vector<std::uint64_t> late_values;
long late_calls = 0;
struct DrawsAtThreadExit {
  ~DrawsAtThreadExit() {
    const long before = getrandom_calls;
    late_values = Values(3);
    late_calls = getrandom_calls - before;
  }
};

TEST_F(SystemRandomTest, DrawsAfterTheThreadsBufferIsGone) {
  OnNewThread([] {
    // Made before the buffer, so destroyed after it.
    thread_local DrawsAtThreadExit late;
    static_cast<void>(&late);
    EXPECT_EQ(Values(10).size(), 10u);
  });
  EXPECT_EQ(late_values.size(), 3u);
  EXPECT_TRUE(AllDistinct(late_values));
  EXPECT_EQ(late_calls, 3);
}

std::string Text(const std::vector<std::uint64_t>& values) {
  std::string text;
  for (const std::uint64_t v : values) text += std::to_string(v) + "\n";
  return text;
}

// Writes values, one a line, to standard output: a forked child's report
// to the test.
void Report(const std::vector<std::uint64_t>& values) {
  const std::string text = Text(values);
  EXPECT_EQ(write(STDOUT_FILENO, text.data(), text.size()),
            static_cast<ssize_t>(text.size()));
}

// Each kind of fork with each way of madvise.
std::vector<std::pair<harness::Fork, Madvise>> ForksAndMadvises() {
  std::vector<std::pair<harness::Fork, Madvise>> cases;
  for (const harness::Fork how :
       {harness::Fork::kFork, harness::Fork::kUnderscoreFork,
        harness::Fork::kRawClone}) {
    for (const Madvise does :
         {Madvise::kKernel, Madvise::kRefusesWipe, Madvise::kTakesAnything}) {
      cases.emplace_back(how, does);
    }
  }
  return cases;
}

// The parent's buffer is full when it forks; each child, forked with the
// same buffer, starts afresh, so no two of them, parent included, hand out
// the same values. Also from a thread that has no buffer, where madvise
// refuses to wipe or takes the advice and does nothing; and by each kind
// of fork, those that run no pthread_atfork handler included.
TEST_F(SystemRandomTest, ForkedChildrenNeverHandOutTheParentsValues) {
  for (const auto& c : ForksAndMadvises()) {
    OnNewThread([how = c.first, does = c.second] {
      madvise_does = does;
      static_cast<void>(Values(1));
      std::vector<std::string> seen;
      for (int child = 0; child < 3; ++child) {
        harness::Process p(
            [] {
              Report(Values(8));
              return 0;
            },
            std::chrono::seconds(20), how);
        const harness::Result r = p.Wait();
        ASSERT_EQ(r.status, 0) << harness::Name(how) << ": " << r.err;
        seen.push_back(r.out);
      }
      seen.push_back(Text(Values(8)));
      for (std::size_t i = 0; i < seen.size(); ++i) {
        ASSERT_EQ(std::count(seen[i].begin(), seen[i].end(), '\n'), 8);
        for (std::size_t j = 0; j < i; ++j) {
          EXPECT_NE(seen[i], seen[j])
              << harness::Name(how) << ", madvise " << static_cast<int>(does)
              << ": " << i << " and " << j;
        }
      }
    });
  }
}

}  // namespace
}  // namespace pronix
