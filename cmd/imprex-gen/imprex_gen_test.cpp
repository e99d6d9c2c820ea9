// Runs the built imprex-gen as the build does, and the built command, and
// checks what they write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "cmd/imprex-gen/imprex_gen_testing.hpp"
#include "pronix/changelog.hpp"
#include "pronix/imprex.hpp"
#include "testing/build_unit.hpp"
#include "testing/expect.hpp"
#include "testing/process.hpp"
#include "testing/seccomp.hpp"
#include "testing/temp_dir.hpp"

namespace {

using harness::Exists;
using harness::ImprexGen;
using harness::Names;
using harness::ReadFile;
using harness::Result;
using harness::Spawner;
using harness::Unit;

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
  EXPECT_EQ(r.err, "imprex-gen: open \"" + missing +
                       "\": no such file or directory\n");
  EXPECT_FALSE(Exists(Output()));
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

// Each run starts in a folder of its own, where a unit without a name of
// its own would go, and leaves it empty.
TEST_F(ImprexGen, RefusesBadArguments) {
  const std::string changelog = Write("CHANGELOG.md", "## [1.0]\n");
  const std::string here = dir_ + "/here";
  ASSERT_EQ(mkdir(here.c_str(), 0700), 0);
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--package", "main", "--changelog", changelog, "--output", Output()},
      {"--package", "main", "--revision", "a", "--revision-file", "b",
       "--changelog", changelog, "--output", Output()},
      {"--package", "main", "--revision", "a", "--changelog", changelog,
       "--output"},
      {"--package", "main", "--revision", "a", "--changelog", changelog},
      {"--package", "main", "--revision", "a", "--changelog", changelog,
       "--output", Output(), "--bogus", "x"},
      {"--package", "main", "--package", "main", "--revision", "a",
       "--changelog", changelog, "--output", Output()},
  };
  for (std::vector<std::string> args : cases) {
    args.insert(args.begin(), IMPREX_GEN_BINARY);
    harness::Command c = Command(args);
    c.dir = here;
    const Result r = harness::Run(c);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("imprex-gen: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("; usage: imprex-gen --package NAME"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(Exists(Output()));
    EXPECT_EQ(Names(here), std::vector<std::string>{}) << r.err;
  }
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
      {dir_ + "/out/unit", "imprex-gen: rename \"" + dir_ + "/out/unit.",
       "\" to \"" + dir_ + "/out/unit\": is a directory\n"},
      // No folder to create the temporary file in.
      {dir_ + "/out/none/unit",
       "imprex-gen: create \"" + dir_ + "/out/none/unit.",
       "\": no such file or directory\n"},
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

// What stands at the output and is no regular file, such as a FIFO or a
// link to a folder, is refused by the replacement (whose cases
// base/replace_file_test.cpp holds): imprex-gen says so in one line that
// quotes the names, ends with status 1, and leaves it as it was.
TEST_F(ImprexGen, ReplacesNothingButAFile) {
  const std::string changelog = Write("CHANGELOG.md", "## [1.0]\n");
  const std::string out = dir_ + "/out";
  ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
  const std::string fifo = out + "/fifo", folder = out + "/folder";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(symlink(folder.c_str(), (out + "/to-folder").c_str()), 0);
  const std::vector<std::string> before = Names(out);
  for (const std::string name : {"fifo", "to-folder"}) {
    const std::string output = out + "/" + name;
    struct stat was, is;
    ASSERT_EQ(lstat(output.c_str(), &was), 0) << name;
    const Result r =
        Run({IMPREX_GEN_BINARY, "--package", "main", "--revision", "0abc123",
             "--changelog", changelog, "--output", output});
    EXPECT_EQ(r.status, 1) << name;
    const std::string reason =
        name == "fifo" ? "not a regular file" : "is a directory";
    EXPECT_EQ(r.err.rfind("imprex-gen: rename \"" + output + ".", 0), 0u)
        << r.err;
    EXPECT_TRUE(r.err.ends_with("\" to \"" + output + "\": " + reason + "\n"))
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    ASSERT_EQ(lstat(output.c_str(), &is), 0) << name;
    EXPECT_EQ(is.st_ino, was.st_ino) << name;
    EXPECT_EQ(is.st_mode, was.st_mode) << name;
    EXPECT_EQ(Names(out), before) << name;
  }
  EXPECT_EQ(Names(folder), std::vector<std::string>{});
}

// A file-size limit, like a full disk, stops the write of the unit half
// way. Left to its default action, SIGXFSZ would end the run there, with
// the temporary file left behind. The run says why, and the folder holds
// what it held before: nothing, or the old unit.
TEST_F(ImprexGen, FailedWritesLeaveNoFileBehind) {
  const std::string changelog = Write("CHANGELOG.md", "## [1.0]\n");
  const std::string out = dir_ + "/out";
  ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
  const std::string output = out + "/unit";
  for (const bool old : {false, true}) {
    for (const rlim_t limit : {rlim_t{0}, rlim_t{100}}) {
      if (old) tmp_.Write("out/unit", "old\n");
      harness::Command c =
          Command({IMPREX_GEN_BINARY, "--package", "main", "--revision",
                   "0abc123", "--changelog", changelog, "--output", output});
      c.limits = {{RLIMIT_FSIZE, {limit, limit}}};
      const Result r = harness::Run(c);
      const std::string what =
          std::to_string(limit) + (old ? " bytes, over a unit" : " bytes");
      EXPECT_EQ(r.signal, 0) << what;
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.err.rfind("imprex-gen: write \"" + output + ".", 0), 0u)
          << r.err;
      EXPECT_TRUE(r.err.ends_with("\": file too large\n")) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(Names(out), old ? std::vector<std::string>{"unit"}
                                : std::vector<std::string>{})
          << what;
      if (old) {
        EXPECT_EQ(ReadFile(output), "old\n") << what;
      }
    }
  }
}

// A FIFO would be waited on for ever and /dev/zero read until memory runs
// out: what is not a regular file is refused at once.
TEST_F(ImprexGen, RefusesWhatIsNotAFile) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0700), 0);
  struct Case {
    std::string option, file, err;
  } cases[] = {
      {"--changelog", fifo, "read \"" + fifo + "\": not a regular file"},
      {"--changelog", "/dev/zero", "read \"/dev/zero\": not a regular file"},
      {"--changelog", dir_ + "/folder",
       "read \"" + dir_ + "/folder\": is a directory"},
      {"--revision-file", fifo, "read \"" + fifo + "\": not a regular file"},
      {"--revision-file", "/dev/zero",
       "read \"/dev/zero\": not a regular file"},
      {"--revision-file", dir_ + "/folder",
       "read \"" + dir_ + "/folder\": is a directory"},
      {"--revision-file", dir_ + "/none",
       "open \"" + dir_ + "/none\": no such file or directory"},
  };
  for (const Case& c : cases) {
    const Result r = Run(Reading(c.option, c.file));
    EXPECT_EQ(r.status, 1) << c.option << " " << c.file;
    EXPECT_EQ(r.err, "imprex-gen: " + c.err + "\n");
    EXPECT_FALSE(Exists(Output())) << c.option << " " << c.file;
  }
}

// Trigraphs are replaced before a literal is read, or fail a build with
// -Werror=trigraphs; bidirectional controls and marks make the source read
// otherwise than it compiles, and GCC's -Wbidi-chars=any warns of them;
// clang warns of bytes that are not UTF-8; the C1 controls reach a
// terminal that shows the unit, and U+2028 and U+2029 end a line for
// many a reader. All are refused in either value, so that a consumer
// that builds with -Werror never stops in the unit.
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
      {"1\u200e", "\"1\\u200e\"", "a bidirectional control character"},
      {"\u200f2", "\"\\u200f2\"", "a bidirectional control character"},
      {"1\u061c", "\"1\\u061c\"", "a bidirectional control character"},
      {"1\u0080", "\"1\\u0080\"", "a control character"},
      {"1\u00852", "\"1\\u00852\"", "a control character"},
      {"1\u009b31m", "\"1\\u009b31m\"", "a control character"},
      {"\u009f", "\"\\u009f\"", "a control character"},
      {"1\u2028", "\"1\\u2028\"", "a line break"},
      {"1\u2029", "\"1\\u2029\"", "a line break"},
      {"1\xe2\x80", "\"1\\xe2\\x80\"", "a byte that is not UTF-8"},
      {"\x80", "\"\\x80\"", "a byte that is not UTF-8"},
      {"1.0\xff", "\"1.0\\xff\"", "a byte that is not UTF-8"},
      {"\xc0\xaf", "\"\\xc0\\xaf\"", "a byte that is not UTF-8"},
      {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\"", "a byte that is not UTF-8"},
      {"\xf4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\"",
       "a byte that is not UTF-8"},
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
}

// An output that is one of the inputs, by another name, a link or a hard
// link, would be overwritten by the unit: it is refused, naming both, and
// nothing is touched.
TEST_F(ImprexGen, RefusesAnOutputThatIsAnInput) {
  const std::string changelog = "## [1.0]\n";
  Write("cl.md", changelog);
  Write("rev", "abcdef0\n");
  Write("out.cpp", changelog);
  ASSERT_EQ(symlink("out.cpp", (dir_ + "/link.md").c_str()), 0);
  ASSERT_EQ(link((dir_ + "/out.cpp").c_str(), (dir_ + "/hard.md").c_str()), 0);
  ASSERT_EQ(symlink("cl.md", (dir_ + "/out-link.cpp").c_str()), 0);
  const std::vector<std::string> names = Names(dir_);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--revision", "abcdef0", "--changelog", "cl.md", "--output", "cl.md"},
       "--output \"cl.md\" is the same file as --changelog \"cl.md\""},
      {{"--revision", "abcdef0", "--changelog", "cl.md", "--output", "./cl.md"},
       "--output \"./cl.md\" is the same file as --changelog \"cl.md\""},
      {{"--revision-file", "rev", "--changelog", "cl.md", "--output", "rev"},
       "--output \"rev\" is the same file as --revision-file \"rev\""},
      {{"--revision", "abcdef0", "--changelog", "link.md", "--output",
        "out.cpp"},
       "--output \"out.cpp\" is the same file as --changelog \"link.md\""},
      {{"--revision", "abcdef0", "--changelog", "hard.md", "--output",
        "out.cpp"},
       "--output \"out.cpp\" is the same file as --changelog \"hard.md\""},
      // An output that is a link to an input, the other way round.
      {{"--revision", "abcdef0", "--changelog", "cl.md", "--output",
        "out-link.cpp"},
       "--output \"out-link.cpp\" is the same file as --changelog \"cl.md\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {IMPREX_GEN_BINARY, "--package", "main"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    harness::Command command = Command(args);
    command.dir = dir_;
    const Result r = harness::Run(command);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, "imprex-gen: " + c.err + "\n");
    EXPECT_EQ(ReadFile(dir_ + "/cl.md"), changelog) << c.err;
    EXPECT_EQ(ReadFile(dir_ + "/rev"), "abcdef0\n") << c.err;
    EXPECT_EQ(ReadFile(dir_ + "/out.cpp"), changelog) << c.err;
    EXPECT_EQ(Names(dir_), names) << c.err;
  }
}

// A file that claims a size no string can hold, as a sparse file can, is
// refused in one line, not ended by std::length_error. A memfd is such a
// file without using any room; the run reaches it through this process's
// descriptor.
TEST_F(ImprexGen, RefusesInputsPastWhatAStringHolds) {
  const int fd = memfd_create("huge", MFD_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_EQ(ftruncate(fd, std::numeric_limits<off_t>::max()), 0)
      << std::strerror(errno);
  const std::string huge =
      "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
  for (const std::string option : {"--changelog", "--revision-file"}) {
    const Result r = Run(Reading(option, huge));
    EXPECT_EQ(r.signal, 0) << option;
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(r.err, "imprex-gen: read \"" + huge + "\": file too large\n")
        << option;
    EXPECT_FALSE(Exists(Output())) << option;
  }
  close(fd);
}

// Runs imprex-gen with args, traced, and sends it sig as it enters its
// first write(2) past standard error: the write of the unit into its
// temporary file, which exists from then on until it is renamed. The
// result's status is that of the tracer: the run's exit status, or 128
// and the signal that ended it; 120 to 124 when the tracing failed or the
// write never came.
Result RunSignalledAtTheWrite(const std::vector<std::string>& args, int sig) {
  harness::Process tracer(
      [&] {
        const pid_t run = fork();
        if (run == 0) {
          ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
          signal(sig, SIG_DFL);
          const rlimit no_core = {0, 0};  // SIGQUIT's and the like
          setrlimit(RLIMIT_CORE, &no_core);
          sigset_t none;
          sigemptyset(&none);
          sigprocmask(SIG_SETMASK, &none, nullptr);
          // LeakSanitizer's check at exit cannot run under a tracer.
          setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
          std::vector<char*> argv;
          for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
          }
          argv.push_back(nullptr);
          execv(argv[0], argv.data());
          _exit(127);
        }
        int st = 0;
        if (waitpid(run, &st, 0) != run || !WIFSTOPPED(st)) return 120;
        ptrace(PTRACE_SETOPTIONS, run, nullptr,
               PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
        bool sent = false;
        int deliver = 0;
        for (;;) {
          if (ptrace(PTRACE_SYSCALL, run, nullptr, deliver) != 0) return 121;
          deliver = 0;
          if (waitpid(run, &st, 0) != run) return 122;
          if (WIFEXITED(st)) return sent ? WEXITSTATUS(st) : 123;
          if (WIFSIGNALED(st)) return sent ? 128 + WTERMSIG(st) : 124;
          if (WSTOPSIG(st) != (SIGTRAP | 0x80)) {
            deliver = WSTOPSIG(st);  // a signal on its way: let it go on
            continue;
          }
          __ptrace_syscall_info call = {};
          if (!sent &&
              ptrace(PTRACE_GET_SYSCALL_INFO, run, sizeof call, &call) > 0 &&
              call.op == PTRACE_SYSCALL_INFO_ENTRY &&
              call.entry.nr == SYS_write && call.entry.args[0] > 2) {
            kill(run, sig);
            sent = true;
          }
        }
      },
      std::chrono::seconds(30));
  return tracer.Wait();
}

// A signal that would end the run, come while the unit is being written
// (an interrupt, a hang-up, ctrl+\\, a timer, a user's signal, a CPU
// limit): the run still dies by the signal, leaves no temporary file
// behind, and leaves the output as it was, an older unit or none.
TEST_F(ImprexGen, DiesBySignalsWithoutLeavingItsFile) {
  const std::string changelog = Write("CHANGELOG.md", "## [2.0.1]\n");
  const std::string out = dir_ + "/out";
  ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
  const std::string output = out + "/build_imprex.cpp";
  for (const int sig :
       {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
        SIGPROF, SIGXCPU, SIGPIPE, SIGPWR, SIGRTMIN}) {
    for (const bool old : {false, true}) {
      if (old) Write("out/build_imprex.cpp", "// an older unit\n");
      const Result r = RunSignalledAtTheWrite(
          {IMPREX_GEN_BINARY, "--package", "main", "--revision", "0abc123",
           "--changelog", changelog, "--output", output},
          sig);
      EXPECT_EQ(r.status, 128 + sig) << strsignal(sig) << ": " << r.err;
      EXPECT_EQ(r.err, "") << strsignal(sig);
      EXPECT_EQ(Names(out), old ? std::vector<std::string>{"build_imprex.cpp"}
                                : std::vector<std::string>{})
          << strsignal(sig);
      if (old) {
        EXPECT_EQ(ReadFile(output), "// an older unit\n") << strsignal(sig);
      }
      unlink(output.c_str());
    }
  }
}

// SIGXFSZ, which imprex-gen ignores so that a file-size limit is a write
// error it reports, does not stop the run when it is sent: the unit is
// put in place, and nothing else is left.
TEST_F(ImprexGen, GoesOnPastTheSignalItIgnores) {
  const std::string changelog = Write("CHANGELOG.md", "## [2.0.1]\n");
  const std::string out = dir_ + "/out";
  ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
  const std::string output = out + "/build_imprex.cpp";
  const Result r = RunSignalledAtTheWrite(
      {IMPREX_GEN_BINARY, "--package", "main", "--revision", "0abc123",
       "--changelog", changelog, "--output", output},
      SIGXFSZ);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Names(out), std::vector<std::string>{"build_imprex.cpp"});
  EXPECT_EQ(ReadFile(output), kUnit);
}

// File names are quoted in messages as values are: an escape sequence in
// one does not reach the terminal.
TEST_F(ImprexGen, QuotesFileNames) {
  harness::Command c =
      Command({IMPREX_GEN_BINARY, "--package", "main", "--revision", "0abc123",
               "--changelog", "nope\x1b]0;owned\a.md", "--output", Output()});
  c.dir = dir_;
  const Result r = harness::Run(c);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "imprex-gen: open \"nope\\x1b]0;owned\\a.md\": no such file or "
            "directory\n");
}

// An output that ends in no name of a file is refused before anything is
// made, in the working folder or the one it names.
TEST_F(ImprexGen, RefusesOutputsThatNameNoFile) {
  const std::string changelog = Write("CHANGELOG.md", "## [1.0]\n");
  const std::string here = dir_ + "/here";
  ASSERT_EQ(mkdir(here.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((here + "/out").c_str(), 0700), 0);
  for (const std::string output : {"", "out/", "out/.", ".."}) {
    harness::Command c =
        Command({IMPREX_GEN_BINARY, "--package", "main", "--revision",
                 "0abc123", "--changelog", changelog, "--output", output});
    c.dir = here;
    const Result r = harness::Run(c);
    EXPECT_EQ(r.status, 1) << output;
    EXPECT_EQ(r.err,
              "imprex-gen: replace \"" + output + "\": not a file name\n");
    EXPECT_EQ(Names(here), std::vector<std::string>{"out"}) << output;
    EXPECT_EQ(Names(here + "/out"), std::vector<std::string>{}) << output;
  }
}

TEST_F(ImprexGen, FailsWhenTheHelpCannotBeWritten) {
  harness::Command c = Command({IMPREX_GEN_BINARY, "--help"});
  c.out = harness::Sink::kFull;
  const Result r = harness::Run(c);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "imprex-gen: write standard output: no space left on device\n");
}

// What $(git rev-parse HEAD | cut -c1-7) gives outside a checkout would
// stamp an empty revision: it is refused with the fallback to give.
TEST_F(ImprexGen, RefusesAnEmptyRevision) {
  const std::string changelog = Write("CHANGELOG.md", "## [1.0]\n");
  for (const std::string file : {"", "\n"}) {
    for (const bool from_file : {false, true}) {
      const std::vector<std::string> revision =
          from_file ? std::vector<std::string>{"--revision-file",
                                               Write("revision", file)}
                    : std::vector<std::string>{"--revision", ""};
      std::vector<std::string> args = {
          IMPREX_GEN_BINARY, "--package", "main",  "--changelog",
          changelog,         "--output",  Output()};
      args.insert(args.end(), revision.begin(), revision.end());
      const Result r = Run(args);
      EXPECT_EQ(r.status, 1) << from_file;
      EXPECT_EQ(r.err,
                "imprex-gen: the revision is empty; give 0000000 for a tree "
                "without git, as imprex_add_build_unit does\n");
      EXPECT_FALSE(Exists(Output())) << from_file;
    }
  }
}

// A revision file is one line: one line break may end it, no more.
TEST_F(ImprexGen, ReadsTheRevisionFileAsOneLine) {
  const std::string changelog = Write("CHANGELOG.md", "## [2.0.1]\n");
  const std::string tail =
      ", which cannot stand in a C++ string literal unescaped\n";
  struct Case {
    std::string content, err;
  } cases[] = {
      {"0abc123", ""},
      {"0abc123\n", ""},
      {"0abc123\n\n",
       "imprex-gen: revision \"0abc123\\n\" holds a line break" + tail},
      {"0abc123\r\n",
       "imprex-gen: revision \"0abc123\\r\" holds a line break" + tail},
      {"\n0abc123\n",
       "imprex-gen: revision \"\\n0abc123\" holds a line break" + tail},
  };
  for (const Case& c : cases) {
    unlink(Output().c_str());
    const Result r = Run({IMPREX_GEN_BINARY, "--package", "main",
                          "--revision-file", Write("revision", c.content),
                          "--changelog", changelog, "--output", Output()});
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(ReadFile(Output()), c.err.empty() ? kUnit : "") << c.err;
  }
}

// A link to a changelog, or to a revision file, is followed.
TEST_F(ImprexGen, FollowsLinksToItsInputs) {
  Write("CHANGELOG.md", "## [2.0.1]\n");
  Write("revision", "0abc123\n");
  const std::string changelog = dir_ + "/changelog-link",
                    revision = dir_ + "/revision-link";
  ASSERT_EQ(symlink("CHANGELOG.md", changelog.c_str()), 0);
  ASSERT_EQ(symlink("revision", revision.c_str()), 0);
  const Result r =
      Run({IMPREX_GEN_BINARY, "--package", "main", "--revision-file", revision,
           "--changelog", changelog, "--output", Output()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(Output()), kUnit);
}

// Where the temporary file cannot be created the system's reason is given,
// not "file exists" after trying name after name.
TEST_F(ImprexGen, SaysWhyTheUnitCannotBeCreated) {
  const Result r =
      Run({IMPREX_GEN_BINARY, "--package", "main", "--revision", "0abc123",
           "--changelog", Write("CHANGELOG.md", "## [1.0]\n"), "--output",
           "/proc/u.cpp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("imprex-gen: create \"/proc/u.cpp.", 0), 0u) << r.err;
  EXPECT_TRUE(r.err.ends_with("\": no such file or directory\n")) << r.err;
}

// Where a seccomp filter refuses getrandom (a container's profile), or the
// kernel has none, the temporary name's letters come from /dev/urandom and
// the unit is written, as the word library falls back in the same setting.
TEST_F(ImprexGen, WritesTheUnitWhereGetrandomIsRefused) {
  const std::string changelog = Write("CHANGELOG.md", "## [2.0.1]\n");
  const std::string output = Output();
  for (const int refused : {ENOSYS, EPERM}) {
    SCOPED_TRACE(std::strerror(refused));
    std::filesystem::remove(output);
    harness::Process child(
        [&] {
          if (!harness::FailCall(SYS_getrandom, refused)) return 2;
          const char* const argv[] = {IMPREX_GEN_BINARY,
                                      "--package",
                                      "main",
                                      "--revision",
                                      "0abc123",
                                      "--changelog",
                                      changelog.c_str(),
                                      "--output",
                                      output.c_str(),
                                      nullptr};
          execv(argv[0], const_cast<char* const*>(argv));
          return 127;
        },
        std::chrono::seconds(30));
    const Result r = child.Wait();
    if (r.status == 2) GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(output), kUnit);
    EXPECT_EQ(Names(dir_),
              (std::vector<std::string>{"CHANGELOG.md", "build_imprex.cpp"}));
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
  ASSERT_TRUE(ParseChangelog(build, PRONIX_CHANGELOG).ok());
  ASSERT_NE(build.ChangelogVersion, "");

  const Result v = Run({PRONIX_BINARY, "-v"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, build.ChangelogVersion);

  const Result vv = Run({PRONIX_BINARY, "-vv"});
  EXPECT_EQ(vv.status, 0);
  EXPECT_EQ(vv.out, build.ChangelogVersion + "-" + ExpectedRevision());
}

}  // namespace
