// ReplaceFile raced by another process replacing the same file, a
// hundred rounds of two processes: slow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/replace_file.hpp"
#include "base/replace_file_testing.hpp"
#include "testing/expect.hpp"
#include "testing/print_error.hpp"
#include "testing/process.hpp"

namespace pronix::base {
namespace {

using harness::Names;
using harness::ReadFile;

// Two processes replacing one file again and again, each with a text of
// its own, as two builds that write one output: every result is one whole
// text of either, neither fails, and no temporary file stays. The texts
// are new in every round, so that both write; their length makes each
// write long enough for the two to overlap.
TEST_F(ReplaceFileTest, ConcurrentReplacementsLeaveOneWholeFile) {
  // Each round forks two processes, which under AddressSanitizer takes
  // several times as long; the plain build's rounds are the ones that
  // catch a race.
  constexpr int kRounds = harness::kAddressSanitizer ? 20 : 100;
  int torn = 0, failed = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string texts[2] = {
        std::string(64 * 1024, 'a') + std::to_string(round) + "\n",
        std::string(64 * 1024, 'b') + std::to_string(round) + "\n"};
    std::unique_ptr<harness::Process> runs[2];
    for (int i = 0; i < 2; ++i) {
      const std::string& text = texts[i];
      runs[i] = std::make_unique<harness::Process>(
          [this, &text] {
            const Error err = ReplaceFile(file_, text);
            if (err.ok()) return 0;
            (void)!write(STDERR_FILENO, err.message().data(),
                         err.message().size());
            return 1;
          },
          std::chrono::seconds(20));
    }
    for (int i = 0; i < 2; ++i) {
      const harness::Result r = runs[i]->Wait();
      if (r.status != 0) {
        ++failed;
        ADD_FAILURE() << "round " << round << ": " << r.err;
      }
    }
    const std::string got = ReadFile(file_);
    if (got != texts[0] && got != texts[1]) ++torn;
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"unit"})
        << "round " << round;
    if (failed + torn > 0 && round >= 20) break;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace pronix::base
