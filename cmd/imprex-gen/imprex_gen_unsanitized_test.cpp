// imprex-gen under an address-space limit, which makes a huge allocation
// fail: AddressSanitizer ends the process on one, and needs the room for
// its shadow memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cmd/imprex-gen/imprex_gen_testing.hpp"
#include "testing/expect.hpp"
#include "testing/process.hpp"

namespace {

using harness::Exists;
using harness::ImprexGen;
using harness::Result;

// A changelog or revision file larger than memory, as a sparse file can
// claim to be, is refused in one line, not ended by an uncaught bad_alloc.
// The address-space limit makes the allocation fail whatever the machine
// holds or promises.
TEST_F(ImprexGen, RefusesInputsLargerThanMemory) {
  if (!harness::kHugeAllocationsThrow) {
    GTEST_SKIP() << "the allocator ends the process on a huge request";
  }
  const std::string big = dir_ + "/big";
  const int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  // A tebibyte, or on a 32-bit machine less than the most a string holds,
  // so that it is memory that runs out, not the string's count; built in
  // 64 bits and made an off_t only once it fits.
  const std::uint64_t size = std::min<std::uint64_t>(
      std::uint64_t{1} << 40, std::string().max_size() - 1);
  ASSERT_LE(size,
            static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()));
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0) << std::strerror(errno);
  close(fd);
  for (const std::string option : {"--changelog", "--revision-file"}) {
    harness::Command c = Command(Reading(option, big));
    // Room for the run, not for the input, whatever the width of rlim_t.
    constexpr rlim_t kAddressSpace = rlim_t{512} << 20;
    c.limits = {{RLIMIT_AS, {kAddressSpace, kAddressSpace}}};
    const Result r = harness::Run(c);
    EXPECT_EQ(r.signal, 0) << option;
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(r.err, "imprex-gen: cannot allocate memory\n") << option;
    EXPECT_FALSE(Exists(Output())) << option;
  }
}

}  // namespace
