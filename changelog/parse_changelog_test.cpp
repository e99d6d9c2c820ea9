#include <fcntl.h>
#include <gtest/gtest.h>
#include <pronix/imprex.hpp>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "changelog/changelog_scan_testing.hpp"

namespace imprex {
namespace {

const Error kNoVersion("No version found, missing \"## [VERSION]\" line");

// A fresh directory, searchable by everyone, removed afterwards.
class ParseChangelogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = testing::TempDir() + "parse_changelog_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::string dir_;
};

TEST_F(ParseChangelogTest, SetsTheVersion) {
  const std::string path = Write("CHANGELOG.md", "# C\n\n## [2.5.0] - x\n");
  Imprex s{"main", "abcdef0", "old"};
  EXPECT_EQ(s.ParseChangelog(path), Error());
  EXPECT_EQ(s.ChangelogVersion, "2.5.0");
  EXPECT_EQ(s.Package, "main");
  EXPECT_EQ(s.Revision, "abcdef0");
}

TEST_F(ParseChangelogTest, EmptyVersionIsNoError) {
  Imprex s{"", "", "old"};
  EXPECT_EQ(s.ParseChangelog(Write("c", "## []\n")), Error());
  EXPECT_EQ(s.ChangelogVersion, "");
}

TEST_F(ParseChangelogTest, NoVersionEmptiesTheVersion) {
  for (const std::string content : {"", "# Changelog\n##[1.0]\n"}) {
    Imprex s{"", "", "old"};
    EXPECT_EQ(s.ParseChangelog(Write("c", content)), kNoVersion);
    EXPECT_EQ(s.ChangelogVersion, "");
  }
}

// Larger than any first guess at the size, through a pipe whose size is
// not known in advance.
TEST_F(ParseChangelogTest, ReadsWholeFilesOfAnySize) {
  std::string content(300000, '.');
  content += "\n## [9.9]\n";
  Imprex s;
  EXPECT_EQ(s.ParseChangelog(Write("big", content)), Error());
  EXPECT_EQ(s.ChangelogVersion, "9.9");

  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    std::ofstream(fifo, std::ios::binary) << content;
    _exit(0);
  }
  Imprex p;
  const Error err = p.ParseChangelog(fifo);
  if (!err.ok()) kill(writer, SIGKILL);  // it may still wait for a reader
  EXPECT_EQ(err, Error());
  EXPECT_EQ(p.ChangelogVersion, "9.9");
  int status;
  waitpid(writer, &status, 0);
}

TEST_F(ParseChangelogTest, FileErrorsLeaveTheRecordAlone) {
  const std::string missing = dir_ + "/missing.md";
  struct Case {
    std::string file, err;
  } cases[] = {
      {missing, "open " + missing + ": no such file or directory"},
      {"", "open : no such file or directory"},
      {dir_, "read " + dir_ + ": is a directory"},
      {Write("f", "## [1]") + "/x", "open " + dir_ + "/f/x: not a directory"},
  };
  for (const Case& c : cases) {
    Imprex s{"p", "r", "old"};
    EXPECT_EQ(s.ParseChangelog(c.file).message(), c.err);
    EXPECT_EQ(s.ChangelogVersion, "old");
  }
}

// Root reads files whatever their mode, so as root the check runs in a
// child that has given up root first.
TEST_F(ParseChangelogTest, UnreadableFileIsPermissionDenied) {
  const std::string path = Write("locked.md", "## [1.0]\n");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  const std::string want = "open " + path + ": permission denied";
  if (geteuid() != 0) {
    Imprex s{"", "", "old"};
    EXPECT_EQ(s.ParseChangelog(path).message(), want);
    EXPECT_EQ(s.ChangelogVersion, "old");
    return;
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    constexpr uid_t kNobody = 65534;
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    Imprex s{"", "", "old"};
    const Error err = s.ParseChangelog(path);
    const std::string got =
        (err.ok() ? "no error" : err.message()) + "|" + s.ChangelogVersion;
    (void)!write(fds[1], got.data(), got.size());
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, n);
  close(fds[0]);
  int status;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
    GTEST_SKIP() << "cannot give up root to test an unreadable file";
  }
  EXPECT_EQ(got, want + "|old");
}

// Hundreds of megabytes in one line, made here rather than kept in the
// tree: the whole line is the version, or, without a closing bracket, it
// is passed over for the next line's.
TEST_F(ParseChangelogTest, HugeSingleLine) {
  constexpr std::size_t kMegabytes = 300;
  const std::string megabyte(std::size_t{1} << 20, 'x');
  auto write = [&](const std::string& name, std::string_view tail) {
    const std::string path = dir_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << "## [";
    for (std::size_t i = 0; i < kMegabytes; ++i) out << megabyte;
    out << tail;
    return path;
  };

  Imprex s;
  EXPECT_EQ(s.ParseChangelog(write("closed", "]")), Error());
  EXPECT_EQ(s.ChangelogVersion.size(), kMegabytes << 20);
  EXPECT_EQ(s.ChangelogVersion.find_first_not_of('x'), std::string::npos);
  EXPECT_EQ(s.ParseChangelog(write("open", "")), kNoVersion);
  EXPECT_EQ(s.ChangelogVersion, "");
  EXPECT_EQ(s.ParseChangelog(write("next", "\n## [1.0]")), Error());
  EXPECT_EQ(s.ChangelogVersion, "1.0");
}

// Random bytes, NULs and bytes that are not UTF-8 among them, with pieces
// of version lines scattered through; the same seeds every run.
TEST_F(ParseChangelogTest, BinaryContent) {
  Imprex s;
  ASSERT_EQ(s.ParseChangelog(Write("nul", std::string("\0## [\0\xff]\n", 9))),
            Error());
  EXPECT_EQ(s.ChangelogVersion, std::string("\0\xff", 2));

  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    std::string content(std::size_t{1} << (seed % 21), '\0');
    for (char& c : content) c = static_cast<char>(random());
    for (std::uint32_t i = 0; i < seed % 7; ++i) {
      const char* piece = i % 3 == 0 ? "## [" : i % 3 == 1 ? "]" : "\n";
      content.insert(random() % content.size(), piece);
    }
    Imprex s{"", "", "old"};
    const std::optional<std::string_view> want =
        internal::ScanForVersion(content);
    EXPECT_EQ(s.ParseChangelog(Write("binary", content)),
              want ? Error() : kNoVersion)
        << "seed " << seed;
    EXPECT_EQ(s.ChangelogVersion, want.value_or("")) << "seed " << seed;
  }
}

}  // namespace
}  // namespace imprex
