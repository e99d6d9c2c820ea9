// Runs the built imprex-gen as the build does, and the built command, and
// checks what they write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <pronix/imprex.hpp>
#include <regex>
#include <string>
#include <vector>

#include "testing/build_unit.hpp"
#include "testing/process.hpp"
#include "testing/temp_dir.hpp"

namespace {

using harness::ReadFile;
using harness::Result;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class Spawner : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& content) {
    return tmp_.Write(name, content);
  }

  // Starts args[0], with a time limit of 30 s.
  std::unique_ptr<harness::Process> Start(std::vector<std::string> args) {
    harness::Command c;
    c.program = args.at(0);
    c.argv = std::move(args);
    c.limit = std::chrono::seconds(30);
    return std::make_unique<harness::Process>(c);
  }

  Result Run(std::vector<std::string> args) {
    return Start(std::move(args))->Wait();
  }

  // imprex-gen with a changelog of the given text.
  Result Generate(const std::string& changelog, const std::string& package,
                  const std::string& revision) {
    return Run({IMPREX_GEN_BINARY, "--package", package, "--revision", revision,
                "--changelog", Write("CHANGELOG.md", changelog), "--output",
                Output()});
  }

  std::string Output() const { return dir_ + "/build_imprex.cpp"; }

  harness::TempDir tmp_;
  const std::string dir_ = tmp_.path();
};

using ImprexGen = Spawner;

const std::string kUnit =
    harness::ExpectedBuildUnit("main", "0abc123", "2.0.1");

TEST_F(ImprexGen, WritesTheUnit) {
  const Result r = Generate("# Log\n## [2.0.1] - today\n", "main", "0abc123");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(Output()), kUnit);

  const std::string revision = Write("revision", "0abc123\n");
  const Result f =
      Run({IMPREX_GEN_BINARY, "--package", "main", "--revision-file", revision,
           "--changelog", dir_ + "/CHANGELOG.md", "--output", Output()});
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.err, "");
  EXPECT_EQ(ReadFile(Output()), kUnit);
}

// An unchanged unit keeps its file and time stamp, so the build compiles
// nothing; a changed one is replaced.
TEST_F(ImprexGen, RewritesOnlyChangedUnits) {
  ASSERT_EQ(Generate("## [1.0]\n", "main", "0abc123").status, 0);
  struct stat before;
  ASSERT_EQ(stat(Output().c_str(), &before), 0);
  const struct timespec past = {1, 0};
  const struct timespec times[2] = {past, past};
  ASSERT_EQ(utimensat(AT_FDCWD, Output().c_str(), times, 0), 0);

  ASSERT_EQ(Generate("## [1.0]\n", "main", "0abc123").status, 0);
  struct stat same;
  ASSERT_EQ(stat(Output().c_str(), &same), 0);
  EXPECT_EQ(same.st_ino, before.st_ino);
  EXPECT_EQ(same.st_mtim.tv_sec, 1);

  ASSERT_EQ(Generate("## [1.1]\n", "main", "0abc123").status, 0);
  EXPECT_NE(ReadFile(Output()).find("\"1.1\""), std::string::npos);
  EXPECT_FALSE(Exists(Output() + ".tmp"));
}

TEST_F(ImprexGen, RefusesWhatCannotMakeAUnit) {
  struct Case {
    std::string changelog, package, revision, err;
  } cases[] = {
      {"# nothing\n", "main", "0abc123",
       "No version found, missing \"## [VERSION]\" line"},
      {"## [1.0\"]\n", "main", "0abc123",
       "changelog version \"1.0\\\"\" holds a double quote, which cannot "
       "stand in a C++ string literal unescaped"},
      {"## [1.0\\]\n", "main", "0abc123",
       "changelog version \"1.0\\\\\" holds a backslash, which cannot stand "
       "in a C++ string literal unescaped"},
      {"## [a]\r## [b]\n", "main", "0abc123",
       "changelog version \"a]\\r## [b\" holds a line break, which cannot "
       "stand in a C++ string literal unescaped"},
      {"## [1.0\x01]\n", "main", "0abc123",
       "changelog version \"1.0\\x01\" holds a control character, which "
       "cannot stand in a C++ string literal unescaped"},
      {"## [1.0\x7f]\n", "main", "0abc123",
       "changelog version \"1.0\\u007f\" holds a control character, which "
       "cannot stand in a C++ string literal unescaped"},
      {"## [1.0]\n", "main", "0abc\n123",
       "revision \"0abc\\n123\" holds a line break, which cannot stand in a "
       "C++ string literal unescaped"},
      {"## [1.0]\n", "main", "\"+x+\"",
       "revision \"\\\"+x+\\\"\" holds a double quote, which cannot stand in "
       "a C++ string literal unescaped"},
  };
  for (const Case& c : cases) {
    const Result r = Generate(c.changelog, c.package, c.revision);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, "imprex-gen: " + c.err + "\n");
    EXPECT_FALSE(Exists(Output())) << c.err;
  }
}

TEST_F(ImprexGen, RefusesPackagesThatAreNoName) {
  for (const std::string package :
       {"", "my-pkg", "1main", "a b", "main_", "a__b", "_main", "m\"}"}) {
    const Result r = Generate("## [1.0]\n", package, "0abc123");
    EXPECT_EQ(r.status, 1) << package;
    EXPECT_NE(r.err.find("imprex-gen: package "), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(Output())) << package;
  }
  EXPECT_EQ(Generate("## [1.0]\n", "my_pkg2", "0abc123").status, 0);
}

TEST_F(ImprexGen, RefusesUnreadableChangelogs) {
  const std::string missing = dir_ + "/none.md";
  const Result r =
      Run({IMPREX_GEN_BINARY, "--package", "main", "--revision", "0abc123",
           "--changelog", missing, "--output", Output()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "imprex-gen: open " + missing + ": no such file or directory\n");
  EXPECT_FALSE(Exists(Output()));
}

TEST_F(ImprexGen, RefusesBadArguments) {
  const std::string changelog = Write("CHANGELOG.md", "## [1.0]\n");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--package", "main", "--changelog", changelog, "--output", Output()},
      {"--package", "main", "--revision", "a", "--revision-file", "b",
       "--changelog", changelog, "--output", Output()},
      {"--package", "main", "--revision", "a", "--changelog", changelog,
       "--output"},
      {"--package", "main", "--revision", "a", "--changelog", changelog,
       "--output", Output(), "--bogus", "x"},
      {"--package", "main", "--package", "main", "--revision", "a",
       "--changelog", changelog, "--output", Output()},
  };
  for (std::vector<std::string> args : cases) {
    args.insert(args.begin(), IMPREX_GEN_BINARY);
    const Result r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("imprex-gen: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("; usage: imprex-gen --package NAME"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(Exists(Output()));
  }
}

// The usage that an error message ends with.
std::string UsageOfError(const std::string& err) {
  const std::size_t at = err.find("; usage: ");
  if (at == std::string::npos) return "";
  return err.substr(at + 2);
}

TEST_F(ImprexGen, PrintsItsUsageWhenAsked) {
  const Result refused = Run({IMPREX_GEN_BINARY});
  const std::string usage = UsageOfError(refused.err);
  ASSERT_NE(usage, "") << refused.err;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"},
        {"--package", "main", "--help", "--output", Output()}}) {
    std::vector<std::string> argv = args;
    argv.insert(argv.begin(), IMPREX_GEN_BINARY);
    const Result r = Run(argv);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, usage.size()), usage) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_FALSE(Exists(Output()));
  }
}

// Every option of the usage, and --help, has its item in the manual page
// and stands in its SYNOPSIS.
TEST_F(ImprexGen, ManualPageDescribesEveryOption) {
  const std::string usage = UsageOfError(Run({IMPREX_GEN_BINARY}).err);
  const std::string page = ReadFile(PRONIX_SOURCE_DIR "/doc/imprex-gen.1");
  const std::size_t synopsis = page.find("\n.SH SYNOPSIS\n");
  const std::size_t options = page.find("\n.SH OPTIONS\n");
  ASSERT_NE(synopsis, std::string::npos);
  ASSERT_NE(options, std::string::npos);
  const std::string synopsis_text =
      page.substr(synopsis, page.find("\n.SH ", synopsis + 1) - synopsis);
  const std::string options_text =
      page.substr(options, page.find("\n.SH ", options + 1) - options);
  std::vector<std::string> names = {"help"};
  const std::regex option("--([a-z-]+)");
  for (std::sregex_iterator m(usage.begin(), usage.end(), option), end;
       m != end; ++m) {
    names.push_back((*m)[1]);
  }
  ASSERT_GT(names.size(), 1u) << usage;
  for (const std::string& name : names) {
    std::string roff = "\\-\\-";
    for (char c : name)
      roff += c == '-' ? std::string("\\-") : std::string(1, c);
    // ".BI \-\-name value" for an option with a value, ".B \-\-name".
    const bool item =
        options_text.find("\n.TP\n.BI " + roff + " ") != std::string::npos ||
        options_text.find("\n.TP\n.B " + roff + "\n") != std::string::npos;
    EXPECT_TRUE(item) << "no item for --" << name << " in OPTIONS";
    EXPECT_NE(synopsis_text.find(roff), std::string::npos)
        << "--" << name << " is not in the SYNOPSIS";
  }
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The generated unit for a revision and version, as WritesTheUnit shows it.
std::string Unit(const std::string& revision, const std::string& version) {
  return harness::ExpectedBuildUnit("main", revision, version);
}

// Two builds of different revisions on one output, again and again: each
// result is one whole unit of either, and neither run fails. The
// revisions are new in every round, so that both runs write; a long
// version makes each write long enough for the runs to overlap.
TEST_F(ImprexGen, ConcurrentRunsLeaveOneWholeUnit) {
  const std::string version(16 * 1024, '7');
  const std::string changelog = Write("CHANGELOG.md", "## [" + version + "]\n");
  ASSERT_EQ(mkdir((dir_ + "/out").c_str(), 0700), 0);
  const std::string output = dir_ + "/out/build_imprex.cpp";
  // Each round starts two processes, which under AddressSanitizer takes
  // several times as long; the plain build's rounds are the ones that
  // catch a race.
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kRounds = 20;
#else
  constexpr int kRounds = 100;
#endif
  int torn = 0, failed = 0;
  for (int round = 0; round < kRounds; ++round) {
    char number[8];
    std::snprintf(number, sizeof number, "%06d", round);
    const std::string revisions[2] = {std::string("a") + number,
                                      std::string("b") + number};
    const std::string units[2] = {Unit(revisions[0], version),
                                  Unit(revisions[1], version)};
    std::unique_ptr<harness::Process> runs[2];
    for (int i = 0; i < 2; ++i) {
      runs[i] =
          Start({IMPREX_GEN_BINARY, "--package", "main", "--revision",
                 revisions[i], "--changelog", changelog, "--output", output});
    }
    for (int i = 0; i < 2; ++i) {
      const Result r = runs[i]->Wait();
      if (r.status != 0 || !r.err.empty()) {
        ++failed;
        ADD_FAILURE() << "round " << round << ": " << r.err;
      }
    }
    const std::string unit = ReadFile(output);
    if (unit != units[0] && unit != units[1]) ++torn;
    EXPECT_EQ(Names(dir_ + "/out"),
              std::vector<std::string>{"build_imprex.cpp"})
        << "round " << round;
    if (failed + torn > 0 && round >= 20) break;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(failed, 0);
}

// A link planted where a temporary file was once named does not lead the
// unit into the file it points to.
TEST_F(ImprexGen, NeverWritesThroughALink) {
  const std::string victim = Write("victim", "untouched\n");
  ASSERT_EQ(symlink(victim.c_str(), (Output() + ".tmp").c_str()), 0);
  const Result r = Generate("## [2.0.1]\n", "main", "0abc123");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(Output()), kUnit);
  EXPECT_EQ(ReadFile(victim), "untouched\n");
}

// A run that cannot put the unit in place says why and leaves no file of
// its own behind.
TEST_F(ImprexGen, FailedRunsLeaveNoFileBehind) {
  const std::string changelog = Write("CHANGELOG.md", "## [1.0]\n");
  ASSERT_EQ(mkdir((dir_ + "/out").c_str(), 0700), 0);
  struct Case {
    std::string output, head, tail;
  } cases[] = {
      // A folder where the unit should go: the rename fails.
      {dir_ + "/out/unit", "imprex-gen: rename " + dir_ + "/out/unit.",
       " to " + dir_ + "/out/unit: is a directory\n"},
      // No folder to create the temporary file in.
      {dir_ + "/out/none/unit",
       "imprex-gen: create " + dir_ + "/out/none/unit.",
       ": no such file or directory\n"},
  };
  ASSERT_EQ(mkdir(cases[0].output.c_str(), 0700), 0);
  for (const Case& c : cases) {
    const Result r =
        Run({IMPREX_GEN_BINARY, "--package", "main", "--revision", "0abc123",
             "--changelog", changelog, "--output", c.output});
    EXPECT_EQ(r.status, 1) << c.output;
    EXPECT_EQ(r.err.rfind(c.head, 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with(c.tail)) << r.err;
    EXPECT_EQ(Names(dir_ + "/out"), std::vector<std::string>{"unit"});
  }
}

// A FIFO would be waited on for ever and /dev/zero read until memory runs
// out: what is not a regular file is refused at once.
TEST_F(ImprexGen, RefusesWhatIsNotAFile) {
  const std::string changelog = Write("CHANGELOG.md", "## [1.0]\n");
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0700), 0);
  struct Case {
    std::string option, file, err;
  } cases[] = {
      {"--changelog", fifo, "read " + fifo + ": not a regular file"},
      {"--changelog", "/dev/zero", "read /dev/zero: not a regular file"},
      {"--changelog", dir_ + "/folder",
       "read " + dir_ + "/folder: is a directory"},
      {"--revision-file", fifo, "read " + fifo + ": not a regular file"},
      {"--revision-file", "/dev/zero", "read /dev/zero: not a regular file"},
      {"--revision-file", dir_ + "/folder",
       "read " + dir_ + "/folder: is a directory"},
      {"--revision-file", dir_ + "/none",
       "open " + dir_ + "/none: no such file or directory"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {
        IMPREX_GEN_BINARY, "--package", "main", "--output",
        Output(),          c.option,    c.file};
    if (c.option == "--changelog") {
      args.insert(args.end(), {"--revision", "0abc123"});
    } else {
      args.insert(args.end(), {"--changelog", changelog});
    }
    const Result r = Run(args);
    EXPECT_EQ(r.status, 1) << c.option << " " << c.file;
    EXPECT_EQ(r.err, "imprex-gen: " + c.err + "\n");
    EXPECT_FALSE(Exists(Output())) << c.option << " " << c.file;
  }
}

// Trigraphs are replaced before a literal is read, or fail a build with
// -Werror=trigraphs; bidirectional controls make the source read otherwise
// than it compiles. Both are refused in either value.
TEST_F(ImprexGen, RefusesValuesThatChangeUnderTheCompiler) {
  const std::string tail =
      ", which cannot stand in a C++ string literal "
      "unescaped";
  struct Case {
    std::string value, quoted, reason;
  } cases[] = {
      {"1.0?\?=", "\"1.0?\?=\"", "a trigraph"},
      {"1?\?/0", "\"1?\?/0\"", "a trigraph"},
      {"?\?'", "\"?\?'\"", "a trigraph"},
      {"?\?(", "\"?\?(\"", "a trigraph"},
      {"?\?)", "\"?\?)\"", "a trigraph"},
      {"a?\?!", "\"a?\?!\"", "a trigraph"},
      {"?\?<", "\"?\?<\"", "a trigraph"},
      {"?\?>", "\"?\?>\"", "a trigraph"},
      {"?\?\?-", "\"?\?\?-\"", "a trigraph"},
      {"1\u202a", "\"1\\u202a\"", "a bidirectional control character"},
      {"1\u202b", "\"1\\u202b\"", "a bidirectional control character"},
      {"1\u202c", "\"1\\u202c\"", "a bidirectional control character"},
      {"1\u202d", "\"1\\u202d\"", "a bidirectional control character"},
      {"1.0\u202e-x", "\"1.0\\u202e-x\"", "a bidirectional control character"},
      {"\u2066", "\"\\u2066\"", "a bidirectional control character"},
      {"\u2067", "\"\\u2067\"", "a bidirectional control character"},
      {"\u2068", "\"\\u2068\"", "a bidirectional control character"},
      {"1\u20692", "\"1\\u20692\"", "a bidirectional control character"},
  };
  for (const Case& c : cases) {
    const Result v = Generate("## [" + c.value + "]\n", "main", "0abc123");
    EXPECT_EQ(v.status, 1) << c.quoted;
    EXPECT_EQ(v.err, "imprex-gen: changelog version " + c.quoted + " holds " +
                         c.reason + tail + "\n");
    const Result r = Generate("## [1.0]\n", "main", c.value);
    EXPECT_EQ(r.status, 1) << c.quoted;
    EXPECT_EQ(r.err, "imprex-gen: revision " + c.quoted + " holds " + c.reason +
                         tail + "\n");
    EXPECT_FALSE(Exists(Output())) << c.quoted;
  }

  // Their neighbours stand unchanged.
  for (const std::string value :
       {"1.0?\?", "?\?a", "?=?/", "?\?", "1\u2029", "\u202f", "\u2065x",
        "\u206a", "\xe2\x80", "1\u00e9"}) {
    const Result r = Generate("## [" + value + "]\n", "main", "0abc123");
    EXPECT_EQ(r.status, 0) << value << r.err;
    EXPECT_EQ(ReadFile(Output()), Unit("0abc123", value)) << value;
  }
}

// The revision the build stamps: that of the checkout holding the sources,
// or the fallback in a tree without git.
std::string ExpectedRevision() {
  harness::Command git =
      harness::Args("git", {"-C", PRONIX_SOURCE_DIR, "rev-parse", "HEAD"});
  git.err = harness::Sink::kNull;
  const Result r = harness::Run(git);
  const std::string head = r.status == 0 ? r.out : "";
  return head.size() >= 7 ? head.substr(0, 7) : PRONIX_FALLBACK_REVISION;
}

using BuiltCommand = Spawner;

TEST_F(BuiltCommand, PrintsTheChangelogsVersion) {
  imprex::Imprex build;
  ASSERT_TRUE(build.ParseChangelog(PRONIX_CHANGELOG).ok());
  ASSERT_NE(build.ChangelogVersion, "");

  const Result v = Run({PRONIX_BINARY, "-v"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, build.ChangelogVersion);

  const Result vv = Run({PRONIX_BINARY, "-vv"});
  EXPECT_EQ(vv.status, 0);
  EXPECT_EQ(vv.out, build.ChangelogVersion + "-" + ExpectedRevision());
}

}  // namespace
