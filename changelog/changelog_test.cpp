#include "pronix/changelog.hpp"

#include <gtest/gtest.h>

#include <string>

#include "testing/print_error.hpp"

namespace imprex {
namespace {

const Error kNoVersion("No version found, missing \"## [VERSION]\" line");

struct Found {
  std::string version;
  Error err;
};
Found VersionOf(std::string_view content) {
  Found found;
  found.err = NewChangelog(content).Version(&found.version);
  return found;
}

TEST(Version, FindsTheFirstVersionLine) {
  struct Case {
    std::string content;
    std::string version;
    bool found;
  } cases[] = {
      {"# Changelog\n\n## [0.1.0]\n\n- first\n", "0.1.0", true},
      {"## [1.2.3] - first release\n", "1.2.3", true},
      {"## [Unreleased]\n## [0.1.0]\n", "Unreleased", true},
      // Greedy: up to the last closing bracket of the line.
      {"## [1.0] see [notes]\n## [2.0]\n", "1.0] see [notes", true},
      {"## []\n## [1.0]\n", "", true},
      // A line without a closing bracket is passed over.
      {"## [1.0\n]\n## [2.0]\n", "2.0", true},
      {"## [1.0\n]\n", "", false},
      {"## [1.0]\r\n", "1.0", true},
      // A carriage return alone does not end a line.
      {"## [a]\r## [b]\n", "a]\r## [b", true},
      {"### [2.0]\n", "2.0", true},
      {"text ## [3.0] in a line\n", "3.0", true},
      {"##[1.0]\n", "", false},
      {"##  [1.0]\n", "", false},
      {"## (1.0)\n", "", false},
      {"", "", false},
      // Bytes that are not UTF-8 are characters like any other.
      {"## [1.0\xff\xfe]\n", "1.0\xff\xfe", true},
      {std::string("## [a\0b]", 8), std::string("a\0b", 3), true},
      {"## [\xc3\xa9t\xc3\xa9]", "\xc3\xa9t\xc3\xa9", true},
  };
  for (const Case& c : cases) {
    const Found r = VersionOf(c.content);
    EXPECT_EQ(r.version, c.version) << testing::PrintToString(c.content);
    if (c.found) {
      EXPECT_EQ(r.err, Error()) << testing::PrintToString(c.content);
    } else {
      EXPECT_EQ(r.err, kNoVersion) << testing::PrintToString(c.content);
    }
  }
}

// The output string is the version found, or empty: nothing of what it
// held before the call is left, whether a line matches or not.
TEST(Version, ReplacesWhatTheStringHeld) {
  for (std::string_view content : {"nothing here\n", "", "## [1.0]\n"}) {
    std::string version = "stale";
    const Error err = NewChangelog(content).Version(&version);
    EXPECT_EQ(version, err.ok() ? "1.0" : "")
        << testing::PrintToString(content);
  }
}

TEST(Version, NoVersionMessageHas45Characters) {
  const Found r = VersionOf("nothing here\n");
  ASSERT_FALSE(r.err.ok());
  EXPECT_EQ(r.err.message().size(), 45u);
}

TEST(Version, RefersToTheGivenBytes) {
  std::string content = "## [1.0]\n";
  const Changelog cl = NewChangelog(content);
  content[4] = '2';
  std::string version;
  EXPECT_TRUE(cl.Version(&version).ok());
  EXPECT_EQ(version, "2.0");
}

}  // namespace
}  // namespace imprex
