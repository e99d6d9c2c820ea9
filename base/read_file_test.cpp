#include "base/read_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "testing/temp_dir.hpp"

namespace pronix::base {
namespace {

class ReadRegularFileTest : public ::testing::Test {
 protected:
  harness::TempDir tmp_;
  const std::string dir_ = tmp_.path();
};

TEST_F(ReadRegularFileTest, ReadsRegularFilesWhole) {
  for (const std::string& content :
       {std::string(), std::string("## [1.0]\n"), std::string(200000, 'x')}) {
    const std::string path = dir_ + "/file";
    std::ofstream(path, std::ios::binary) << content;
    std::string got = "old";
    EXPECT_EQ(ReadRegularFile(path, &got), Error());
    EXPECT_EQ(got, content);
  }
}

// A FIFO without a writer would block the open, /dev/zero would fill
// memory: each is refused at once and *out is left alone.
TEST_F(ReadRegularFileTest, RefusesWhatIsNotARegularFile) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string file, err;
  } cases[] = {
      {fifo, "read " + fifo + ": not a regular file"},
      {"/dev/zero", "read /dev/zero: not a regular file"},
      {"/dev/null", "read /dev/null: not a regular file"},
      {dir_, "read " + dir_ + ": is a directory"},
      {dir_ + "/none", "open " + dir_ + "/none: no such file or directory"},
  };
  for (const Case& c : cases) {
    std::string got = "old";
    EXPECT_EQ(ReadRegularFile(c.file, &got).message(), c.err);
    EXPECT_EQ(got, "old") << c.file;
  }
}

}  // namespace
}  // namespace pronix::base
