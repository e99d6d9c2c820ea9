#include "base/replace_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_dir.hpp"

namespace pronix::base {
namespace {

using harness::ReadFile;

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  harness::TempDir tmp_;
  const std::string dir_ = tmp_.path();
  const std::string file_ = dir_ + "/unit";
};

// A file that holds the text already keeps its inode and time stamp, so a
// build compiles nothing; another text replaces it; nothing else is left
// in the folder.
TEST_F(ReplaceFileTest, WritesOnlyWhatChanged) {
  ASSERT_EQ(ReplaceFile(file_, "one\n"), Error());
  EXPECT_EQ(ReadFile(file_), "one\n");
  struct stat before;
  ASSERT_EQ(stat(file_.c_str(), &before), 0);
  const struct timespec times[2] = {{1, 0}, {1, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file_.c_str(), times, 0), 0);

  ASSERT_EQ(ReplaceFile(file_, "one\n"), Error());
  struct stat same;
  ASSERT_EQ(stat(file_.c_str(), &same), 0);
  EXPECT_EQ(same.st_ino, before.st_ino);
  EXPECT_EQ(same.st_mtim.tv_sec, 1);

  for (const std::string text : {"two\n", "", "a longer third text\n"}) {
    ASSERT_EQ(ReplaceFile(file_, text), Error());
    EXPECT_EQ(ReadFile(file_), text);
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"unit"});
  }
}

// A name without a folder is one in the working folder.
TEST_F(ReplaceFileTest, TakesANameInTheWorkingFolder) {
  const std::string here = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  const Error err = ReplaceFile("unit", "text\n");
  ASSERT_EQ(chdir(here.c_str()), 0);
  EXPECT_EQ(err, Error());
  EXPECT_EQ(ReadFile(file_), "text\n");
}

// A link at the name is replaced by the file; what it pointed to is not
// written. A link to a file that holds the text already is left alone.
TEST_F(ReplaceFileTest, ReplacesALinkWithoutWritingThroughIt) {
  const std::string victim = tmp_.Write("victim", "untouched\n");
  ASSERT_EQ(symlink(victim.c_str(), file_.c_str()), 0);
  ASSERT_EQ(ReplaceFile(file_, "untouched\n"), Error());
  struct stat st;
  ASSERT_EQ(lstat(file_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  ASSERT_EQ(ReplaceFile(file_, "new\n"), Error());
  ASSERT_EQ(lstat(file_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadFile(file_), "new\n");
  EXPECT_EQ(ReadFile(victim), "untouched\n");
}

// rename(2) would put the file in place of a FIFO, a folder reached
// through a link, or /dev/null: what is no regular file is left as it was.
TEST_F(ReplaceFileTest, ReplacesNothingButAFile) {
  const std::string fifo = dir_ + "/fifo", folder = dir_ + "/folder",
                    to_null = dir_ + "/to-null",
                    to_folder = dir_ + "/to-folder";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/null", to_null.c_str()), 0);
  ASSERT_EQ(symlink(folder.c_str(), to_folder.c_str()), 0);
  const std::vector<std::string> before = Names(dir_);
  for (const std::string& path : {fifo, folder, to_null, to_folder}) {
    struct stat was, is;
    ASSERT_EQ(lstat(path.c_str(), &was), 0);
    const std::string err = ReplaceFile(path, "text\n").message();
    const std::string reason =
        path.ends_with("folder") ? "is a directory" : "not a regular file";
    EXPECT_EQ(err.rfind("rename " + path + ".", 0), 0u) << err;
    EXPECT_TRUE(err.ends_with(" to " + path + ": " + reason)) << err;
    ASSERT_EQ(lstat(path.c_str(), &is), 0);
    EXPECT_EQ(is.st_ino, was.st_ino) << path;
    EXPECT_EQ(is.st_mode, was.st_mode) << path;
    EXPECT_EQ(Names(dir_), before) << path;
  }
  EXPECT_EQ(Names(folder), std::vector<std::string>{});
}

TEST_F(ReplaceFileTest, FailsWithoutAFolderToCreateIn) {
  const std::string path = dir_ + "/none/unit";
  const std::string err = ReplaceFile(path, "text\n").message();
  EXPECT_EQ(err.rfind("create " + path + ".", 0), 0u) << err;
  EXPECT_TRUE(err.ends_with(": no such file or directory")) << err;
  EXPECT_EQ(Names(dir_), std::vector<std::string>{});
}

// As readable as any file a program writes, not private as a temporary
// file is made.
TEST_F(ReplaceFileTest, GivesTheModeTheUmaskLeaves) {
  for (const mode_t mask : {022, 027, 0, 077}) {
    const mode_t old = umask(mask);
    const Error err = ReplaceFile(file_, "mask " + std::to_string(mask));
    umask(old);
    ASSERT_EQ(err, Error());
    struct stat st;
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
}

// The temporary name adds to the file's name: a name as long as the
// system takes still works.
TEST_F(ReplaceFileTest, TakesNamesAsLongAsTheSystemDoes) {
  const long name_max = pathconf(dir_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(name_max, 8);
  for (const long n : {name_max - 7, name_max - 6, name_max}) {
    const std::string name(static_cast<std::size_t>(n), 'u');
    const std::string path = dir_ + "/" + name;
    for (const std::string text : {"one\n", "two\n"}) {
      EXPECT_EQ(ReplaceFile(path, text), Error()) << n;
      EXPECT_EQ(ReadFile(path), text) << n;
      EXPECT_EQ(Names(dir_), std::vector<std::string>{name}) << n;
    }
    unlink(path.c_str());
  }
}

}  // namespace
}  // namespace pronix::base
