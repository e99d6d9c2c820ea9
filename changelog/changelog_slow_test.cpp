// The changelog reader on a line of 32 MiB: slow.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "pronix/changelog.hpp"
#include "testing/print_error.hpp"

namespace imprex {
namespace {

// A backtracking matcher overflows its stack or takes quadratic time here.
TEST(Version, HandlesOneLongLine) {
  std::string content = "## [";
  content.append(16 << 20, 'x');
  content += "]";
  content.append(16 << 20, 'y');
  std::string version;
  EXPECT_EQ(NewChangelog(content).Version(&version), Error());
  EXPECT_EQ(version.size(), std::size_t{16} << 20);
}

}  // namespace
}  // namespace imprex
