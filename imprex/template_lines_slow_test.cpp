// A template past two billion lines: slow in a debug build.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "imprex/template.hpp"
#include "testing/expect.hpp"

namespace imprex {
namespace {

// More line breaks than an int counts, 2^31, without holding them in
// memory: one mebibyte of them mapped over and over, and the action on a
// page of its own after them.
TEST(Template, CountsLinesPastTheRangeOfAnInt) {
  if (harness::kAddressSanitizer) {
    // Every byte of the 2 GiB scan is checked there, which takes half a
    // minute; the plain build shows the count.
    GTEST_SKIP() << "too slow under AddressSanitizer";
  }
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  constexpr std::size_t kChunks = 2048;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t total = kChunk * kChunks + page;

  const int fd = memfd_create("line_breaks", 0);
  ASSERT_GE(fd, 0);
  const std::string breaks(kChunk, '\n');
  ASSERT_EQ(write(fd, breaks.data(), breaks.size()),
            static_cast<ssize_t>(breaks.size()));
  auto* base = static_cast<char*>(
      mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(base, MAP_FAILED);
  bool mapped = true;
  for (std::size_t i = 0; i < kChunks && mapped; ++i) {
    mapped = mmap(base + i * kChunk, kChunk, PROT_READ, MAP_SHARED | MAP_FIXED,
                  fd, 0) != MAP_FAILED;
  }
  char* last = base + kChunk * kChunks;
  mapped = mapped &&
           mmap(last, page, PROT_READ | PROT_WRITE,
                MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED;
  close(fd);
  if (mapped) {
    const std::string_view action = "{{}}";
    action.copy(last, action.size());
    Template t("t");
    const std::string_view text(base, kChunk * kChunks + action.size());
    EXPECT_EQ(t.Parse(text).message(),
              "template: t:2147483649: empty action \"{{}}\"");
  }
  munmap(base, total);
  ASSERT_TRUE(mapped);
}

}  // namespace
}  // namespace imprex
