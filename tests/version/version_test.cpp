// The version is written once, in CHANGELOG.md, and read three ways: by
// the configure with CMake's own text commands (cmake/ChangelogVersion.cmake),
// by the changelog reader that imprex-gen stamps into a program, and back
// from the built command's -v. These tests hold the three together.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "pronix/changelog.hpp"
#include "testing/process.hpp"
#include "testing/temp_dir.hpp"

namespace {

// What a reading of a changelog gave: a version, or none found.
struct Reading {
  bool found = false;
  std::string version;

  bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& r) {
  return r.found ? out << '"' << r.version << '"' : out << "(none)";
}

// The configure's reading of a changelog, by a process of its own, started
// at once; Read() waits for it.
class CMakeReading {
 public:
  explicit CMakeReading(const std::string& changelog)
      : process_(harness::Args(PRONIX_CMAKE, {"-DCHANGELOG=" + changelog, "-P",
                                              PRONIX_VERSION_SCRIPT})) {}

  Reading Read() {
    const harness::Result r = process_.Wait();
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << ": " << r.err;
    if (r.status != 0) return {};
    return {true, r.out};
  }

 private:
  harness::Process process_;
};

Reading ReadByCMake(const std::string& changelog) {
  return CMakeReading(changelog).Read();
}

Reading ReadByReader(const std::string& changelog) {
  imprex::Imprex record;
  if (!imprex::ParseChangelog(record, changelog).ok()) return {};
  return {true, record.ChangelogVersion};
}

TEST(BuildVersion, TheConfigureTheReaderAndTheCommandAgree) {
  const Reading read = ReadByReader(PRONIX_CHANGELOG);
  ASSERT_TRUE(read.found);
  EXPECT_EQ(ReadByCMake(PRONIX_CHANGELOG), read);

  std::string configured = harness::ReadFile(PRONIX_VERSION_FILE);
  ASSERT_TRUE(configured.ends_with('\n')) << configured;
  configured.pop_back();
  EXPECT_EQ(configured, read.version);

  const harness::Result printed =
      harness::Run(harness::Args(PRONIX_BINARY, {"-v"}));
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out, read.version);

  // The project's version, and with it the soname and the CMake package's
  // version, is the number the changelog's version begins with.
  const std::string project = PRONIX_PROJECT_VERSION;
  ASSERT_FALSE(project.empty());
  EXPECT_EQ(read.version.substr(0, project.size()), project);
  const std::string rest = read.version.substr(project.size()) + " ";
  EXPECT_TRUE(rest[0] != '.' &&
              !std::isdigit(static_cast<unsigned char>(rest[0])))
      << read.version << " after " << project;
}

// The Debian package states its version in debian/changelog, as Debian's
// tools want it: CHANGELOG.md's, which -v prints, as the upstream version,
// then a Debian revision (the source format is 3.0 (quilt), whose orig
// tarball is the tree of that release). A release changes both.
TEST(BuildVersion, TheDebianPackageStatesTheSameVersion) {
  const std::string parse = PRONIX_DPKG_PARSECHANGELOG;
  if (parse.empty()) GTEST_SKIP() << "no dpkg-parsechangelog (dpkg-dev)";
  const harness::Result r = harness::Run(
      harness::Args(parse, {"-l", PRONIX_DEBIAN_CHANGELOG, "-S", "Version"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // [epoch:]upstream-revision, the revision after the last hyphen.
  static const std::regex kDebianVersion(
      "(?:[0-9]+:)?(.+)-([0-9A-Za-z.+~]+)\n");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(r.out, parts, kDebianVersion))
      << "debian/changelog's version " << r.out << " has no Debian revision";
  EXPECT_EQ(parts[1].str(), ReadByReader(PRONIX_CHANGELOG).version)
      << "the upstream part of debian/changelog's version " << r.out;
}

TEST(BuildVersion, CMakeReadsAChangelogAsTheReaderDoes) {
  struct Case {
    std::string text;
    Reading want;
  } cases[] = {
      {"# Changelog\n\n## [0.1.0]\n\n- First.\n", {true, "0.1.0"}},
      // Up to the last bracket of the line.
      {"## [1.0] see [notes]\n", {true, "1.0] see [notes"}},
      {"### [2.0]\n", {true, "2.0"}},
      {"text ## [2.1]\n", {true, "2.1"}},
      {"## [1.0]\r\n- x\r\n", {true, "1.0"}},
      {"## [1.2.3] - first\n", {true, "1.2.3"}},
      {"## [1.2.3]\t- first\n", {true, "1.2.3"}},
      {"## [Unreleased]\n\n## [0.1.0]\n", {true, "Unreleased"}},
      {"## [broken\n## [3.0]\n", {true, "3.0"}},
      {"##[1.0]\n## [4.0]\n", {true, "4.0"}},
      {"## [1.0 \u2014 \u00e9t\u00e9]\n", {true, "1.0 \u2014 \u00e9t\u00e9"}},
      {"\u00e9 ## [5.0]\n", {true, "5.0"}},
      {"## [6.0]", {true, "6.0"}},
      {"## []\n", {true, ""}},
      {"## [7.0\n]\n", {}},
      {"# Changelog\n\nNothing yet.\n", {}},
      {"", {}},
  };
  harness::TempDir dir;
  // The readings by CMake run side by side, a process each.
  std::vector<std::unique_ptr<CMakeReading>> by_cmake;
  int n = 0;
  for (const Case& c : cases) {
    // A string first: GCC 12, optimising for a 32-bit target, sees an
    // overlap that cannot be in a literal + a temporary (-Wrestrict).
    const std::string path = dir.Write(
        std::string("CHANGELOG-") + std::to_string(n++) + ".md", c.text);
    EXPECT_EQ(ReadByReader(path), c.want) << c.text;
    by_cmake.push_back(std::make_unique<CMakeReading>(path));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(by_cmake[i]->Read(), cases[i].want) << cases[i].text;
  }
}

}  // namespace
