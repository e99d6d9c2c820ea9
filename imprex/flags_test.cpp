#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "imprex/internal.hpp"
#include "pronix/flag.hpp"
#include "pronix/imprex.hpp"
#include "testing/capture.hpp"
#include "testing/process.hpp"

namespace imprex {

// The Use of a library's build unit (library_unit_test.cpp).
void UseAsALibrary(Imprex& s);

namespace {

std::vector<int> exits;
void RecordExit(int status) { exits.push_back(status); }

// Captures what the package prints and replaces the exit hook with one
// that records the status and returns.
class AsFlaggedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_output_ = internal::SetOutputForTesting(output_.fd());
    old_exit_ = internal::SetExitForTesting(&RecordExit);
    exits.clear();
    Show = Verbose = false;
  }
  void TearDown() override {
    internal::SetOutputForTesting(old_output_);
    internal::SetExitForTesting(old_exit_);
    Show = Verbose = false;
  }
  // What the package printed since the last call.
  std::string Output() { return output_.Take(); }

  harness::Capture output_;
  int old_output_;
  internal::ExitFunction old_exit_;
};

Imprex build{"main", "0123abc", "0.1.0"};

TEST_F(AsFlaggedTest, PrintsWhatTheOptionsAskFor) {
  struct Case {
    bool show, verbose;
    std::string output;
    std::vector<int> exits;
  } cases[] = {
      {false, false, "", {}},
      {true, false, "0.1.0", {0}},
      {false, true, "0.1.0-0123abc", {0}},
      // The hook returns here, so -vv is acted on after -v.
      {true, true, "0.1.00.1.0-0123abc", {0, 0}},
  };
  Use(build);
  for (const Case& c : cases) {
    exits.clear();
    Show = c.show;
    Verbose = c.verbose;
    AsFlagged();
    EXPECT_EQ(Output(), c.output) << c.show << c.verbose;
    EXPECT_EQ(exits, c.exits) << c.show << c.verbose;
  }
}

TEST_F(AsFlaggedTest, EmptyRecordPrintsEmptyFields) {
  static Imprex empty;
  Use(empty);
  Print();
  EXPECT_EQ(Output(), "");
  PrintDetails();
  EXPECT_EQ(Output(), "-");
}

TEST_F(AsFlaggedTest, UseRefersToTheRecordItWasGiven) {
  static Imprex record{"main", "abcdef0", "1.0"};
  Use(record);
  record.ChangelogVersion = "2.0";
  EXPECT_EQ(&internal::Current(), &record);
  PrintDetails();
  EXPECT_EQ(Output(), "2.0-abcdef0");
}

// A program's own record wins over every library's, whichever starts
// first; without one, the first library's stays. Each order runs in a
// child of its own, from the empty record, and gives the version that is
// current at its end.
TEST(Use, ProgramsRecordWinsOverLibraries) {
  static Imprex program{"main", "0000000", "9.9.9"};
  static Imprex first{"main", "0000000", "2.3.4"};
  static Imprex second{"main", "0000000", "3.1.4"};
  struct Case {
    std::vector<std::pair<bool, Imprex*>> uses;  // (by a library, record)
    std::string version;
  } cases[] = {
      {{}, ""},
      {{{false, &program}}, "9.9.9"},
      {{{true, &first}}, "2.3.4"},
      {{{false, &program}, {true, &first}, {true, &second}}, "9.9.9"},
      {{{true, &first}, {false, &program}, {true, &second}}, "9.9.9"},
      {{{true, &first}, {true, &second}, {false, &program}}, "9.9.9"},
      {{{true, &first}, {true, &second}}, "2.3.4"},
      {{{true, &second}, {true, &first}}, "3.1.4"},
      // A program that calls Use itself, after its own unit, still wins.
      {{{false, &program}, {false, &second}}, "3.1.4"},
  };
  for (const Case& c : cases) {
    harness::Process child(
        [&] {
          internal::ForgetRecordForTesting();
          for (const auto& [library, record] : c.uses) {
            if (library) {
              UseAsALibrary(*record);
            } else {
              Use(*record);
            }
          }
          return internal::Current().ChangelogVersion == c.version ? 0 : 1;
        },
        std::chrono::seconds(30));
    EXPECT_EQ(child.Wait().status, 0)
        << c.uses.size() << " calls, want \"" << c.version << "\"";
  }
}

// A program's own stdio output and the version land in the order they
// were printed: stdout's buffer is flushed before the version, which goes
// past it, is written.
TEST_F(AsFlaggedTest, PrintsAfterWhatStdioHolds) {
  std::fflush(stdout);
  harness::Capture out(STDOUT_FILENO);
  internal::SetOutputForTesting(STDOUT_FILENO);
  Use(build);
  std::printf("a ");
  Print();
  std::printf(" b ");
  PrintDetails();
  std::printf(" c\n");
  std::fflush(stdout);
  out.Restore();
  EXPECT_EQ(out.Take(), "a 0.1.0 b 0.1.0-0123abc c\n");
}

TEST(InitFlags, RegistersBothOptionsOnTheCommandLine) {
  InitFlags();
  pronix::flag::FlagSet& set = pronix::flag::CommandLine();
  const std::vector<std::string_view> args = {"-vv", "--v=false"};
  EXPECT_TRUE(set.Parse(args).ok());
  EXPECT_FALSE(Show);
  EXPECT_TRUE(Verbose);
  Verbose = false;
  const std::string usage = set.Usage();
  EXPECT_NE(usage.find("  -v\tPrint version and exit\n"), std::string::npos);
  EXPECT_NE(usage.find("  -vv\n    \tPrint version with details and exit\n"),
            std::string::npos);
}

}  // namespace
}  // namespace imprex
