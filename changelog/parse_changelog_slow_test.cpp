// What ParseChangelog costs for one long line, in memory and time, with
// every allocation of this program counted (allocated_testing.hpp):
// lines of megabytes, slow.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "changelog/allocated_testing.hpp"
#include "changelog/parse_changelog_testing.hpp"
#include "pronix/changelog.hpp"
#include "testing/print_error.hpp"
#include "testing/process.hpp"

namespace imprex {
namespace {

// CPU time that this thread has used, in seconds.
double ThreadSeconds() {
  timespec t = {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What one call cost: the memory it asked for in all, and its CPU time.
struct Cost {
  std::uint64_t bytes = 0;
  double seconds = 0;
};

// One line of kib KiB of x after "## [", then tail: the whole line is the
// version, or, without a closing bracket, it is passed over for the next
// line's. Through a regular file, whose size is known in advance, or
// through a FIFO, read until its end.
Cost ParseOneLongLine(ParseChangelogTest& test, std::size_t kib,
                      const std::string& tail, bool fifo) {
  std::string content = "## [";
  content.append(kib << 10, 'x');
  content += tail;
  const bool closed = tail == "]";
  const std::string want = closed         ? content.substr(4, kib << 10)
                           : tail.empty() ? ""
                                          : "1.0";
  const std::string what = std::to_string(kib) + " KiB, then " +
                           ::testing::PrintToString(tail) +
                           (fifo ? " through a FIFO" : "");
  const std::string name = "long" + std::to_string(test.files++);
  const std::string file = fifo ? test.Fifo(name) : test.Write(name, content);
  const auto writer = fifo ? harness::WriteToFifo(file, content) : nullptr;
  Imprex s;
  const std::size_t bytes_before = internal::AllocatedBytes();
  const double before = ThreadSeconds();
  const Error err = ParseChangelog(s, file);
  Cost cost{internal::AllocatedBytes() - bytes_before,
            ThreadSeconds() - before};
  if (writer != nullptr) writer->Wait();
  EXPECT_EQ(err, tail.empty() ? kNoVersion : Error()) << what;
  EXPECT_TRUE(s.ChangelogVersion == want)
      << what << ": a version of " << s.ChangelogVersion.size() << " bytes";
  return cost;
}

// A line of 8 MiB costs in proportion to its length. Its memory is
// counted exactly: at most eight bytes a byte (the file, a FIFO's doubling
// buffer, the version), where a buffer grown by a fixed step asks for 64
// bytes a byte. Its CPU time, against that of a line of 512 KiB, sixteen
// times shorter, is measured at 9 to 60 times here (caches and the
// matcher's state cache make long lines dearer per byte); under 128 leaves
// room for a loaded machine and still fails cost that grows with the
// square of the length, 256 times. The least time of up to eight rounds
// counts, so that a round slowed by the machine's other work does not: on
// a machine loaded some eight times over its processors, three rounds were
// once not enough (138 times).
TEST_F(ParseChangelogTest, LongLinesCostInProportionToTheirLength) {
  const struct {
    std::string tail;
    bool fifo;
  } cases[] = {
      {"]", false},
      {"", false},
      {"\n## [1.0]", false},
      {"", true},
  };
  for (const auto& c : cases) {
    const std::string what =
        ::testing::PrintToString(c.tail) + (c.fifo ? " through a FIFO" : "");
    double small = 1e9, large = 1e9;
    for (int round = 0; round < 8; ++round) {
      const Cost one = ParseOneLongLine(*this, 512, c.tail, c.fifo);
      const Cost eight = ParseOneLongLine(*this, 8192, c.tail, c.fifo);
      small = std::min(small, one.seconds);
      large = std::min(large, eight.seconds);
      if (round == 0) {
        // The file is read whole, so a count below its size counts
        // nothing.
        EXPECT_GE(eight.bytes, std::uint64_t{8} << 20) << what;
        EXPECT_LE(eight.bytes, std::uint64_t{8 * 8} << 20) << what;
      }
      if (large < 128 * small) break;
    }
    EXPECT_LT(large, 128 * small) << what << ": " << small << " s for 512 KiB, "
                                  << large << " s for 8 MiB";
  }
}

}  // namespace
}  // namespace imprex
