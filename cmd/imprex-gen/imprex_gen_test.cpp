// Runs the built imprex-gen as the build does, and the built command, and
// checks what they write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <pronix/imprex.hpp>

extern char** environ;

namespace {

struct Result {
  int status = -1;  // exit status, -1 when it did not exit
  std::string out, err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class Spawner : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = testing::TempDir() + "imprex_gen_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  Result Run(std::vector<std::string> args) {
    const std::string out = dir_ + "/stdout", err = dir_ + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    Result r;
    const int spawned =
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << args[0];
      return r;
    }
    int status;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
  }

  // imprex-gen with a changelog of the given text.
  Result Generate(const std::string& changelog, const std::string& package,
                  const std::string& revision) {
    return Run({IMPREX_GEN_BINARY, "--package", package, "--revision", revision,
                "--changelog", Write("CHANGELOG.md", changelog), "--output",
                Output()});
  }

  std::string Output() const { return dir_ + "/build_imprex.cpp"; }

  std::string dir_;
};

using ImprexGen = Spawner;

const std::string kUnit =
    "namespace main_package {}\n"
    "\n"
    "#include <pronix/imprex.hpp>\n"
    "\n"
    "[[gnu::constructor]] static void install() {\n"
    "    static imprex::Imprex s{\n"
    "\t    .Package = \"main\",\n"
    "\t    .Revision = \"0abc123\",\n"
    "\t    .ChangelogVersion = \"2.0.1\",\n"
    "    };\n"
    "    imprex::Use(s);\n"
    "}\n"
    "\n";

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

// The revision the build stamps: that of the checkout holding the sources,
// or the fallback in a tree without git.
std::string ExpectedRevision() {
  FILE* git =
      popen("git -C '" PRONIX_SOURCE_DIR "' rev-parse HEAD 2>/dev/null", "r");
  std::string head;
  if (git != nullptr) {
    char buf[64];
    while (fgets(buf, sizeof buf, git) != nullptr) head += buf;
    if (pclose(git) != 0) head.clear();
  }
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
