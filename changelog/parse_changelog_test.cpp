#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>

#include "changelog/known_version_testing.hpp"
#include "changelog/parse_changelog_testing.hpp"
#include "pronix/changelog.hpp"
#include "testing/print_error.hpp"
#include "testing/process.hpp"
#include "testing/temp_dir.hpp"

namespace imprex {
namespace {

TEST_F(ParseChangelogTest, SetsTheVersion) {
  const std::string path = Write("CHANGELOG.md", "# C\n\n## [2.5.0] - x\n");
  Imprex s{"main", "abcdef0", "old"};
  EXPECT_EQ(ParseChangelog(s, path), Error());
  EXPECT_EQ(s.ChangelogVersion, "2.5.0");
  EXPECT_EQ(s.Package, "main");
  EXPECT_EQ(s.Revision, "abcdef0");
}

TEST_F(ParseChangelogTest, EmptyVersionIsNoError) {
  Imprex s{"", "", "old"};
  EXPECT_EQ(ParseChangelog(s, Write("c", "## []\n")), Error());
  EXPECT_EQ(s.ChangelogVersion, "");
}

TEST_F(ParseChangelogTest, NoVersionEmptiesTheVersion) {
  for (const std::string content : {"", "# Changelog\n##[1.0]\n"}) {
    Imprex s{"", "", "old"};
    EXPECT_EQ(ParseChangelog(s, Write("c", content)), kNoVersion);
    EXPECT_EQ(s.ChangelogVersion, "");
  }
}

// Read as ReadFile reads it: a FIFO until its writer closes it.
TEST_F(ParseChangelogTest, ReadsAFifo) {
  const std::string fifo = Fifo("fifo");
  const auto writer = harness::WriteToFifo(fifo, "# Log\n## [9.9]\n");
  Imprex s;
  const Error err = ParseChangelog(s, fifo);
  if (!err.ok()) writer->Kill(SIGKILL);  // it may still wait for a reader
  EXPECT_EQ(err, Error());
  EXPECT_EQ(s.ChangelogVersion, "9.9");
  writer->Wait();
}

TEST_F(ParseChangelogTest, FileErrorsLeaveTheRecordAlone) {
  const std::string dir = dir_.path();
  const std::string missing = dir + "/missing.md";
  // The system would open the file named by the part before the NUL.
  const std::string nul =
      Write("CHANGELOG.md", "## [1.0]\n") + std::string("\0.old", 5);
  struct Case {
    std::string file, err;
  } cases[] = {
      {missing, "open " + missing + ": no such file or directory"},
      {"", "open : no such file or directory"},
      {nul, "open " + nul + ": invalid argument"},
      {dir, "read " + dir + ": is a directory"},
      {Write("f", "## [1]") + "/x", "open " + dir + "/f/x: not a directory"},
  };
  for (const Case& c : cases) {
    Imprex s{"p", "r", "old"};
    EXPECT_EQ(ParseChangelog(s, c.file).message(), c.err);
    EXPECT_EQ(s.ChangelogVersion, "old");
  }
}

// A file that claims a size no string can hold, as a sparse one can, is
// an error value, not std::length_error; a memfd is one without using any
// room.
TEST_F(ParseChangelogTest, RefusesSizesNoStringCanHold) {
  const int fd = memfd_create("huge", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, INT64_MAX), 0);
  const std::string file = "/proc/self/fd/" + std::to_string(fd);
  Imprex s{"p", "r", "old"};
  Error err;
  EXPECT_NO_THROW(err = ParseChangelog(s, file));
  EXPECT_EQ(err.message(), "read " + file + ": file too large");
  EXPECT_EQ(s.ChangelogVersion, "old");
  close(fd);
}

// Root reads files whatever their mode, by CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH; so the check runs in a child that has dropped both
// from its effective set, which a process may always do, and meets the
// mode as any other user does.
TEST_F(ParseChangelogTest, UnreadableFileIsPermissionDenied) {
  const std::string path = Write("locked.md", "## [1.0]\n");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  const std::string want = "open " + path + ": permission denied";
  harness::Process child(
      [&] {
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, caps) != 0) return 2;
        caps[0].effective &=
            ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
        if (syscall(SYS_capset, &header, caps) != 0) return 2;
        Imprex s{"", "", "old"};
        const Error err = ParseChangelog(s, path);
        const std::string got =
            (err.ok() ? "no error" : err.message()) + "|" + s.ChangelogVersion;
        (void)!write(STDOUT_FILENO, got.data(), got.size());
        return 0;
      },
      std::chrono::seconds(20));
  const harness::Result r = child.Wait();
  ASSERT_EQ(r.status, 0) << "the child could not drop its capabilities";
  EXPECT_EQ(r.out, want + "|old");
}

// Random bytes, NULs and bytes that are not UTF-8 among them, around a
// version line, and with pieces of version lines scattered through; the
// same seeds every run.
TEST_F(ParseChangelogTest, BinaryContent) {
  Imprex s;
  ASSERT_EQ(ParseChangelog(s, Write("nul", std::string("\0## [\0\xff]\n", 9))),
            Error());
  EXPECT_EQ(s.ChangelogVersion, std::string("\0\xff", 2));

  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const auto bytes = [&](std::size_t size) {
      std::string text(size, '\0');
      for (char& c : text) c = static_cast<char>(random());
      for (std::uint32_t i = 0; i < seed % 7; ++i) {
        const char* piece = i % 3 == 0 ? "## [" : i % 3 == 1 ? "]" : "\n";
        text.insert(random() % (text.size() + 1), piece);
      }
      return text;
    };
    const std::size_t size = std::size_t{1} << (seed % 21);
    // Every fourth holds no version line; the others hold one, somewhere
    // from the start to the end. One piece after another, so that every
    // compiler draws them in one order.
    const std::size_t at = random() % (size + 1);
    const std::string before = bytes(at);
    const std::string version = bytes(seed % 9);
    const std::string after = bytes(seed % 5);
    const std::string rest = bytes(size - at);
    const bool none = seed % 4 == 0;
    const internal::KnownVersion known =
        none ? internal::KnownVersion{internal::WithoutVersion(before + rest),
                                      ""}
             : internal::WithVersion(before, version, after, rest);
    Imprex record{"", "", "old"};
    EXPECT_EQ(ParseChangelog(record, Write("binary", known.text)),
              none ? kNoVersion : Error())
        << "seed " << seed;
    EXPECT_TRUE(record.ChangelogVersion == known.version)
        << "seed " << seed << ": "
        << ::testing::PrintToString(record.ChangelogVersion) << " for "
        << ::testing::PrintToString(known.version);
  }
}

}  // namespace
}  // namespace imprex
