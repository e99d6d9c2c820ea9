#include "pronix/random_source.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "pronix/pronix.hpp"
#include "pronix/wiped_page.hpp"
#include "testing/process.hpp"
#include "testing/together.hpp"

namespace pronix {
namespace {

std::vector<std::uint64_t> Draws(std::int64_t seed, std::uint64_t n,
                                 int count) {
  Seed(seed);
  std::vector<std::uint64_t> out;
  for (int i = 0; i < count; ++i) out.push_back(Draw(n));
  return out;
}

TEST(RandomSource, SameSeedRepeatsTheSequence) {
  EXPECT_EQ(Draws(42, 19, 100), Draws(42, 19, 100));
  EXPECT_NE(Draws(42, 19, 100), Draws(43, 19, 100));
}

TEST(RandomSource, NegativeSeedsWork) {
  EXPECT_EQ(Draws(-1, 10, 50), Draws(-1, 10, 50));
  EXPECT_NE(Draws(-1, 10, 50), Draws(1, 10, 50));
}

// The seed is a clock reading in nanoseconds: two readings a few seconds
// apart differ above bit 32 too, and all 64 bits must count.
TEST(RandomSource, EveryBitOfTheSeedCounts) {
  const std::int64_t seed = 0x5eed;
  for (int bit : {32, 33, 47, 62, 63}) {
    const std::int64_t other = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(seed) ^ (std::uint64_t{1} << bit));
    EXPECT_NE(Draws(seed, 19, 50), Draws(other, 19, 50)) << "bit " << bit;
  }
}

TEST(RandomSource, BoundOfOneAlwaysGivesZero) {
  Seed(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Draw(1), 0u);
}

// Every value of each bound the generator uses turns up about equally
// often. The seed is fixed, so this is deterministic; the margin (15% of
// the expected count) is far outside what a uniform source misses by.
TEST(RandomSource, DrawsAreUniformOverTheBound) {
  Seed(20261215);
  for (const std::size_t n : {2u, 5u, 10u, 18u, 19u}) {
    std::vector<int> counts(n, 0);
    const int per_value = 4000;
    for (std::size_t i = 0; i < n * per_value; ++i) {
      const std::uint64_t k = Draw(n);
      ASSERT_LT(k, n);
      ++counts[static_cast<std::size_t>(k)];
    }
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_NEAR(counts[k], per_value, per_value * 0.15)
          << "bound " << n << " value " << k;
    }
  }
}

// The lock that the header promises: draws made from several threads at
// once take the values of the one seeded sequence, each exactly once. The
// bound is so large that the sequence holds no value twice, so a draw that
// two threads both took, or one that was lost, changes the multiset.
TEST(RandomSource, DrawsFromSeveralThreadsShareOneSequence) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 50000;
  constexpr std::uint64_t kBound = std::uint64_t{1} << 62;
  std::vector<std::uint64_t> want = Draws(99, kBound, kThreads * kPerThread);
  std::sort(want.begin(), want.end());
  ASSERT_EQ(std::adjacent_find(want.begin(), want.end()), want.end());

  Seed(99);
  const auto drawn = harness::Together(kThreads, [](std::size_t) {
    std::vector<std::uint64_t> mine;
    for (int i = 0; i < kPerThread; ++i) mine.push_back(Draw(kBound));
    return mine;
  });

  std::vector<std::uint64_t> got;
  for (const auto& mine : drawn)
    got.insert(got.end(), mine.begin(), mine.end());
  std::sort(got.begin(), got.end());
  std::vector<std::uint64_t> missing;
  std::set_difference(want.begin(), want.end(), got.begin(), got.end(),
                      std::back_inserter(missing));
  EXPECT_EQ(got.size(), want.size());
  EXPECT_EQ(missing.size(), 0u) << "draws of the sequence that no thread got";
}

std::string Text(const std::vector<std::uint64_t>& values) {
  std::string text;
  for (const std::uint64_t v : values) text += std::to_string(v) + "\n";
  return text;
}

// Runs body in a forked child and returns what it wrote to standard
// output; body's words go there through write, as the child ends with
// _exit and its stdio buffers are never flushed.
std::string InChild(std::string (*body)(),
                    harness::Fork how = harness::Fork::kFork) {
  static std::string (*run)();
  run = body;
  harness::Process p(
      [] {
        const std::string text = run();
        return write(STDOUT_FILENO, text.data(), text.size()) ==
                       static_cast<ssize_t>(text.size())
                   ? 0
                   : 1;
      },
      std::chrono::seconds(20), how);
  const harness::Result r = p.Wait();
  EXPECT_EQ(r.status, 0) << harness::Name(how) << ": " << r.err;
  return r.out;
}

constexpr std::uint64_t kWide = std::uint64_t{1} << 62;

// Each forked child seeds the source again from the clock before its
// first draw, so that the children of one process, forked one after the
// other from the same state, and the parent all draw their own values.
// With 62 bits a value, a chance repeat of four would take 2^-248.
std::string FourDraws() {
  std::vector<std::uint64_t> out;
  for (int i = 0; i < 4; ++i) out.push_back(Draw(kWide));
  return Text(out);
}

TEST(RandomSource, ForkedChildrenDrawTheirOwnValues) {
  Seed(42);
  std::vector<std::string> seen;
  for (int child = 0; child < 3; ++child) seen.push_back(InChild(FourDraws));
  seen.push_back(FourDraws());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    ASSERT_EQ(std::count(seen[i].begin(), seen[i].end(), '\n'), 4) << seen[i];
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(seen[i], seen[j]) << i << j;
  }
}

// New in forked children: words of their own, as the pronix command's
// words in separate runs are.
TEST(RandomSource, NewInForkedChildrenMakesDifferentWords) {
  std::vector<std::string> words;
  for (int child = 0; child < 3; ++child) {
    words.push_back(InChild([] {
      PrefixLength = 6;
      DigitLength = 12;
      return New();
    }));
  }
  PrefixLength = 6;
  DigitLength = 12;
  words.push_back(New());
  PrefixLength = Shape{}.letters;
  DigitLength = Shape{}.digits;
  std::sort(words.begin(), words.end());
  EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end())
      << words[0] << " " << words[1] << " " << words[2] << " " << words[3];
}

// However the child is made, also where the pthread_atfork handlers do
// not run (_Fork, a raw clone), its words are its own: two children
// forked from the same state and the parent make four words each, and no
// two make the same four (by chance, with odds of 2^-70). So with either
// way of telling a child from its parent.
std::string FourWords() {
  std::string words;
  for (int i = 0; i < 4; ++i) words += New() + " ";
  return words;
}

TEST(RandomSource, EveryKindOfChildMakesWordsOfItsOwn) {
  const internal::ChildCheck system = internal::CurrentChildCheck();
  for (const internal::ChildCheck check :
       {internal::ChildCheck::kWipedPage, internal::ChildCheck::kProcessId}) {
    internal::SetChildCheckForTesting(check);
    if (internal::CurrentChildCheck() != check) continue;  // no page here
    for (const harness::Fork how :
         {harness::Fork::kFork, harness::Fork::kUnderscoreFork,
          harness::Fork::kRawClone}) {
      SCOPED_TRACE(::testing::Message() << harness::Name(how) << ", check "
                                        << static_cast<int>(check));
      const std::string first = InChild(FourWords, how);
      const std::string second = InChild(FourWords, how);
      const std::string parent = FourWords();
      EXPECT_EQ(first.size(), 4 * 6u) << first;
      EXPECT_NE(first, parent);
      EXPECT_NE(second, parent);
      EXPECT_NE(first, second);
    }
  }
  internal::SetChildCheckForTesting(system);
}

// A child made by the clone system call with flags and SIGCHLD, on its
// copy of the caller's stack, as after fork; no fork handler runs.
pid_t Clone(unsigned long flags) {
#if defined(__s390__)
  return static_cast<pid_t>(syscall(SYS_clone, 0, flags | SIGCHLD, 0, 0, 0));
#else
  return static_cast<pid_t>(syscall(SYS_clone, flags | SIGCHLD, 0, 0, 0, 0));
#endif
}

// A child in a new PID namespace, where the system lets this process make
// one: as root, or else within a new user namespace. -1 where neither.
pid_t CloneIntoNewPidNamespace() {
  const pid_t pid = Clone(CLONE_NEWPID);
  if (pid >= 0 || errno != EPERM) return pid;
  return Clone(CLONE_NEWPID | CLONE_NEWUSER);
}

// Waits for the child and returns its exit status, 1 if a signal ended it.
int ExitStatus(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// PID 1 of a namespace (a container's init) that clones a child into a new
// namespace gives it PID 1 too: where no wiped page tells the child, its
// process id cannot, and the child must still make words of its own, not
// go on with its parent's. The test's child makes the first namespace and
// its PID 1 the second; each PID 1 writes "1: " and four words.
TEST(RandomSource, AChildWithItsParentsProcessIdMakesWordsOfItsOwn) {
  const internal::ChildCheck system = internal::CurrentChildCheck();
  internal::SetChildCheckForTesting(internal::ChildCheck::kProcessId);
  harness::Process p(
      [] {
        const auto report = [] {
          const std::string line =
              std::to_string(getpid()) + ": " + FourWords() + "\n";
          return write(STDOUT_FILENO, line.data(), line.size()) ==
                         static_cast<ssize_t>(line.size())
                     ? 0
                     : 1;
        };
        const pid_t init = CloneIntoNewPidNamespace();
        if (init < 0) return 2;
        if (init == 0) {
          static_cast<void>(New());  // the source is this process's now
          const pid_t child = CloneIntoNewPidNamespace();
          if (child < 0) _exit(3);
          if (child == 0) _exit(report());
          if (ExitStatus(child) != 0) _exit(4);
          _exit(report());
        }
        return ExitStatus(init);
      },
      std::chrono::seconds(20));
  const harness::Result r = p.Wait();
  internal::SetChildCheckForTesting(system);
  if (r.status == 2) GTEST_SKIP() << "no new PID namespace here";
  ASSERT_EQ(r.status, 0) << r.err;
  const std::size_t end = r.out.find('\n');
  ASSERT_NE(end, std::string::npos) << r.out;
  const std::string child = r.out.substr(0, end + 1);
  const std::string parent = r.out.substr(end + 1);
  EXPECT_EQ(child.rfind("1: ", 0), 0u) << child;
  EXPECT_EQ(parent.rfind("1: ", 0), 0u) << parent;
  EXPECT_EQ(child.size(), 3 + 4 * 6 + 1u) << child;
  EXPECT_NE(child, parent);
}

// The page where the system gives one, the process id elsewhere.
TEST(RandomSource, ChecksByAWipedPageWhereThereIsOne) {
  void* page = internal::MapWipedOnFork(4096);
  EXPECT_EQ(internal::CurrentChildCheck(),
            page != nullptr ? internal::ChildCheck::kWipedPage
                            : internal::ChildCheck::kProcessId);
  if (page != nullptr) munmap(page, 4096);
}

// The parent goes on with its own sequence: forking neither draws from
// its source nor seeds it.
TEST(RandomSource, ForkingLeavesTheParentsSequenceAlone) {
  Seed(7);
  std::vector<std::uint64_t> want;
  for (int i = 0; i < 8; ++i) want.push_back(Draw(kWide));
  Seed(7);
  std::vector<std::uint64_t> got;
  for (int i = 0; i < 8; ++i) {
    InChild([] { return Text({Draw(kWide)}); });
    got.push_back(Draw(kWide));
  }
  EXPECT_EQ(got, want);
}

// A fork while another thread draws: the child's source is still usable,
// its lock not left taken by a thread that the child does not have. The
// other thread holds the lock most of the time, so without the fork
// handlers most of these children would hang until their time limit.
TEST(RandomSource, ForkWhileAnotherThreadDrawsLeavesTheLockFree) {
  std::atomic<bool> stop{false};
  std::thread drawer([&] {
    while (!stop) {
      for (int i = 0; i < 100; ++i) Draw(19);
    }
  });
  for (int child = 0; child < 20; ++child) {
    harness::Process p(
        [] {
          Draw(19);
          return New().size() == 5 ? 0 : 1;
        },
        std::chrono::seconds(10));
    const harness::Result r = p.Wait();
    if (r.status != 0) {
      ADD_FAILURE() << "child " << child << (r.timed_out ? " hung" : " failed");
      break;
    }
  }
  stop = true;
  drawer.join();
}

}  // namespace
}  // namespace pronix
