// Runs the built command as a user would and checks the bytes it writes,
// its exit status or the signal that ended it.
#include "testing/pronix_command.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cmd/pronix/options_testing.hpp"
#include "testing/expect.hpp"
#include "testing/process.hpp"

namespace {

using harness::Command;
using harness::Lines;
using harness::Process;
using harness::Pronix;
using harness::Result;
using harness::RunPronix;
using harness::Sink;

std::string Usage(const std::string& path = harness::kPronix) {
  return harness::CommandUsage(path);
}

TEST(Command, WritesOneWordToStandardError) {
  for (int i = 0; i < 20; ++i) {
    const Result r = RunPronix(std::vector<std::string>{});
    EXPECT_TRUE(harness::IsDefaultWord(r.err)) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Command, ShapesFollowTheOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string pattern;
  } cases[] = {
      {{"-p", "0", "-d", "0"}, ""},
      {{"-p", "4"}, "[a-z]{4}[0-9]{2}"},
      {{"-p=4"}, "[a-z]{4}[0-9]{2}"},
      {{"--p", "4"}, "[a-z]{4}[0-9]{2}"},
      {{"--p=4"}, "[a-z]{4}[0-9]{2}"},
      {{"-p", "010", "-d", "0"}, "[a-z]{6}"},  // octal 8, capped at 6
      {{"-p", "0x3"}, "[a-z]{3}[0-9]{2}"},
      {{"-p", "0X3"}, "[a-z]{3}[0-9]{2}"},
      {{"-p", "+2"}, "[a-z]{2}[0-9]{2}"},
      {{"-p", "-0"}, "[0-9]{2}"},
      {{"-p", "-3"}, "[0-9]{2}"},
      {{"-p", "5", "-p", "2"}, "[a-z]{2}[0-9]{2}"},
      {{"-d", "-9223372036854775808"}, "[a-z]{3}"},
      {{"-p", "9223372036854775807", "-d", "7"}, "[a-z]{6}[0-9]{7}"},
      {{"-p", "-9223372036854775808"}, "[0-9]{2}"},
      {{"-p", "0x7fffffffffffffff", "-d", "-0x8000000000000000"}, "[a-z]{6}"},
      {{"-p", "-01000000000000000000000", "-d", "0"}, ""},
      {{"-d", "-9223372036854775808", "-p", "9223372036854775807"}, "[a-z]{6}"},
      {{"-r", "-r=false"}, "[a-z]{3}[0-9]{2}"},
      {{"stop", "-v"}, "[a-z]{3}[0-9]{2}"},
      {{"--", "-v"}, "[a-z]{3}[0-9]{2}"},
      {{"-", "-v"}, "[a-z]{3}[0-9]{2}"},
      {{"", "-v"}, "[a-z]{3}[0-9]{2}"},
  };
  for (const Case& c : cases) {
    const Result r = RunPronix(c.args);
    EXPECT_TRUE(std::regex_match(r.err, std::regex(c.pattern)))
        << testing::PrintToString(c.args) << " wrote " << r.err;
    EXPECT_EQ(r.out, "") << testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 0) << testing::PrintToString(c.args);
  }
}

TEST(Command, LongWordsAreWrittenWhole) {
  const Result r = RunPronix({"-d", "1000000"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.err.size(), 1000003u);
  EXPECT_EQ(r.err.find_first_not_of("0123456789", 3), std::string::npos);
}

// Past what the machine can hold, with the letters or without. Counts past
// 32 bits fail as a whole on a 32-bit processor, never cut to their low
// bits (2^32 + 2 would make "nyn09"); on a 64-bit one they fail in the
// allocator, which an address-space limit below the word's 4 GiB keeps
// from succeeding on a machine of much memory.
TEST(Command, WordTooLargeForMemoryIsAnError) {
  constexpr bool k64Bit = sizeof(std::size_t) == 8;
  struct Case {
    std::vector<std::string> args;
    std::string digits;
    bool allocates;
  } cases[] = {
      {{"-d", "9223372036854775807"}, "9223372036854775807", false},
      {{"-p", "0", "-d", "0x7fffffffffffffff"}, "9223372036854775807", false},
      {{"-d", "1125899906842624", "-r"}, "1125899906842624", true},
      {{"-d", "4294967296"}, "4294967296", k64Bit},
      {{"-p", "3", "-d", "4294967298"}, "4294967298", k64Bit},
  };
  constexpr rlim_t kAddressSpace = rlim_t{2} << 30;
  for (const Case& c : cases) {
    if (c.allocates && !harness::kHugeAllocationsThrow) continue;
    harness::Command command = Pronix(c.args);
    if (c.allocates) {
      command.limits = {{RLIMIT_AS, {kAddressSpace, kAddressSpace}}};
    }
    const Result r = harness::Run(command);
    EXPECT_EQ(r.err, "pronix: cannot make a word of " + c.digits +
                         " digits: not enough memory\n")
        << testing::PrintToString(c.args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1) << testing::PrintToString(c.args);
  }
}

TEST(Command, CommandLineErrorsShowMessageAndUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-p", "08"}, "invalid value \"08\" for flag -p: parse error"},
      {{"-p", "0b11"}, "invalid value \"0b11\" for flag -p: parse error"},
      {{"-p", "1_000"}, "invalid value \"1_000\" for flag -p: parse error"},
      {{"-p", "3.0"}, "invalid value \"3.0\" for flag -p: parse error"},
      {{"-p", "0x"}, "invalid value \"0x\" for flag -p: parse error"},
      {{"-p", "+"}, "invalid value \"+\" for flag -p: parse error"},
      {{"-p="}, "invalid value \"\" for flag -p: parse error"},
      {{"-p", "a\tb"}, "invalid value \"a\\tb\" for flag -p: parse error"},
      {{"-d", "9223372036854775808"},
       "invalid value \"9223372036854775808\" for flag -d: value out of range"},
      {{"-d", "-9223372036854775809"},
       "invalid value \"-9223372036854775809\" for flag -d: value out of "
       "range"},
      {{"-p", "0x8000000000000000"},
       "invalid value \"0x8000000000000000\" for flag -p: value out of range"},
      {{"-d", "-18446744073709551615"},
       "invalid value \"-18446744073709551615\" for flag -d: value out of "
       "range"},
      {{"-d", "18446744073709551616"},
       "invalid value \"18446744073709551616\" for flag -d: value out of "
       "range"},
      {{"-d", "99999999999999999999x"},
       "invalid value \"99999999999999999999x\" for flag -d: value out of "
       "range"},
      {{"-d", "x99999999999999999999"},
       "invalid value \"x99999999999999999999\" for flag -d: parse error"},
      {{"-r=yes"}, "invalid boolean value \"yes\" for -r: parse error"},
      {{"-r="}, "invalid boolean value \"\" for -r: parse error"},
      {{"-p"}, "flag needs an argument: -p"},
      {{"--d"}, "flag needs an argument: -d"},
      {{"-p", "-r"}, "invalid value \"-r\" for flag -p: parse error"},
      {{"-x"}, "flag provided but not defined: -x"},
      {{"--x=1"}, "flag provided but not defined: -x"},
      {{"-x=1"}, "flag provided but not defined: -x"},
      {{"-rv"}, "flag provided but not defined: -rv"},
      {{"-p5"}, "flag provided but not defined: -p5"},
      {{"-P"}, "flag provided but not defined: -P"},
      {{"---p"}, "bad flag syntax: ---p"},
      {{"-="}, "bad flag syntax: -="},
      {{"--=3"}, "bad flag syntax: --=3"},
      {{"-v", "-x"}, "flag provided but not defined: -x"},
      {{"-x", "-v"}, "flag provided but not defined: -x"},
      {{"-p", "\xff\xfe"},
       "invalid value \"\\xff\\xfe\" for flag -p: parse error"},
  };
  for (const Case& c : cases) {
    const Result r = RunPronix(c.args);
    EXPECT_EQ(r.err, c.message + "\n" + Usage())
        << testing::PrintToString(c.args);
    EXPECT_EQ(r.out, "") << testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(c.args);
  }
}

TEST(Command, HelpWritesUsageOnly) {
  for (const char* arg : {"-h", "-help", "--help", "--h", "-help=1"}) {
    const Result r = RunPronix({arg});
    EXPECT_EQ(r.err, Usage()) << arg;
    EXPECT_EQ(r.out, "") << arg;
    EXPECT_EQ(r.status, 2) << arg;
  }
}

TEST(Command, UsageNamesTheProgramAsStarted) {
  Command c = Pronix({"-h"});
  c.argv[0] = "some/relative path";
  EXPECT_EQ(harness::Run(c).err, Usage("some/relative path"));
}

// Linux 5.18 and later start a program that was given no argument vector
// with one empty argument, so what this shows is a run under an empty
// program name, not main seeing argc == 0.
TEST(Command, StartedWithoutArgumentVectorWritesAWord) {
  Command c = Pronix();
  c.argv.clear();
  const Result r = harness::Run(c);
  EXPECT_TRUE(harness::IsDefaultWord(r.err)) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
}

// Each run seeds its words from the clock in nanoseconds, so runs started
// within the same second, as these are, still make different words. Two
// words of 6 letters and 12 digits are the same by chance far less often
// than once in 10^15.
TEST(Command, RunsStartedTogetherMakeDifferentWords) {
  constexpr std::size_t kRuns = 20;
  std::set<std::string> words;
  for (std::size_t i = 0; i < kRuns; ++i) {
    const Result r = RunPronix({"-p", "6", "-d", "12"});
    ASSERT_EQ(r.status, 0);
    words.insert(r.err);
  }
  EXPECT_EQ(words.size(), kRuns);
}

TEST(Command, VersionOptionsPrintToStandardOutput) {
  const std::regex details("0\\.1\\.0-[0-9a-f]{7}");
  struct Case {
    std::vector<std::string> args;
    bool detailed;
  } cases[] = {
      {{"-v"}, false},
      {{"-v", "-vv"}, false},
      {{"-vv", "-v"}, false},
      {{"-r", "-v"}, false},
      {{"--v=true"}, false},
      {{"-vv"}, true},
      {{"-p", "9", "-vv"}, true},
  };
  for (const Case& c : cases) {
    const Result r = RunPronix(c.args);
    if (c.detailed) {
      EXPECT_TRUE(std::regex_match(r.out, details)) << r.out;
    } else {
      EXPECT_EQ(r.out, "0.1.0") << testing::PrintToString(c.args);
    }
    EXPECT_EQ(r.err, "") << testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 0) << testing::PrintToString(c.args);
  }
}

// The first word comes at once, then a line break and a word for each
// period; standard error never ends with a line break.
TEST(Repeat, WritesWordsUntilInterrupted) {
  const auto start = std::chrono::steady_clock::now();
  Process p(Pronix({"-r"}));
  ASSERT_TRUE(p.ReadErrUntil(Lines(2, 5)));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Two sleeps of 300 ms at least; no upper bound is asserted.
  EXPECT_GE(elapsed, std::chrono::milliseconds(590));
  const std::size_t before = p.err().size();
  p.Kill(SIGINT);
  const Result r = p.Wait();
  EXPECT_EQ(r.signal, SIGINT);
  // On a busy machine the interrupt may still come between a line break and
  // its word, the two writes of one period; that leaves the line break.
  const std::string rest = r.err.substr(before);
  std::string text = r.err.substr(0, before) + (rest == "\n" ? "" : rest);
  EXPECT_NE(text.back(), '\n');
  std::vector<std::string> words;
  for (std::size_t at = 0, next; at <= text.size(); at = next + 1) {
    next = text.find('\n', at);
    if (next == std::string::npos) next = text.size();
    words.push_back(text.substr(at, next - at));
  }
  ASSERT_GE(words.size(), 3u);
  for (const std::string& w : words) {
    EXPECT_TRUE(harness::IsDefaultWord(w)) << w;
  }
}

TEST(Repeat, EmptyWordsLeaveOnlyLineBreaks) {
  Process p(Pronix({"-p", "0", "-d", "0", "-r"}));
  ASSERT_TRUE(p.ReadErrUntil(Lines(2)));
  p.Kill(SIGTERM);
  const Result r = p.Wait();
  EXPECT_EQ(r.err.find_first_not_of('\n'), std::string::npos);
  EXPECT_EQ(r.signal, SIGTERM);
}

// Each case: the signals ignored at start, the signal sent after two
// words, whether the loop survives it. The cases run side by side; a loop
// that outlives a signal that should end it fails at its time limit.
TEST(Repeat, SignalsEndTheLoopUnlessIgnoredAtStart) {
  struct Case {
    std::vector<int> ignored;
    int sent;
    bool survives;
  } cases[] = {
      {{}, SIGINT, false},      {{}, SIGHUP, false},
      {{}, SIGTERM, false},     {{SIGINT}, SIGINT, true},
      {{SIGHUP}, SIGHUP, true}, {{SIGTERM}, SIGTERM, false},
  };
  std::vector<std::unique_ptr<Process>> runs;
  for (const Case& k : cases) {
    Command c = Pronix({"-r"});
    c.ignored = k.ignored;
    c.limit = std::chrono::seconds(10);
    runs.push_back(std::make_unique<Process>(c));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_TRUE(runs[i]->ReadErrUntil(Lines(1))) << strsignal(cases[i].sent);
    runs[i]->Kill(cases[i].sent);
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    if (k.survives) {
      // It goes on writing words after the signal.
      EXPECT_TRUE(runs[i]->ReadErrUntil(Lines(3))) << strsignal(k.sent);
      runs[i]->Kill(SIGKILL);
    }
    const Result r = runs[i]->Wait();
    EXPECT_EQ(r.signal, k.survives ? SIGKILL : k.sent) << strsignal(k.sent);
  }
}

TEST(Faults, LostWordsAreNotErrors) {
  for (Sink sink : {Sink::kBrokenPipe, Sink::kClosed, Sink::kFull}) {
    Command c = Pronix();
    c.err = sink;
    const Result r = harness::Run(c);
    EXPECT_EQ(r.status, 0) << static_cast<int>(sink);
    EXPECT_EQ(r.signal, 0) << static_cast<int>(sink);
  }
}

TEST(Faults, BrokenPipeEndsMessagesAndVersions) {
  struct Case {
    std::vector<std::string> args;
    Sink out, err;
  } cases[] = {
      {{"-x"}, Sink::kCapture, Sink::kBrokenPipe},
      {{"-h"}, Sink::kCapture, Sink::kBrokenPipe},
      {{"-p", "x"}, Sink::kClosed, Sink::kBrokenPipe},
      {{"-v"}, Sink::kBrokenPipe, Sink::kCapture},
      {{"-vv"}, Sink::kBrokenPipe, Sink::kCapture},
      {{"-r", "-v"}, Sink::kBrokenPipe, Sink::kClosed},
  };
  for (const Case& c : cases) {
    Command command = Pronix(c.args);
    command.out = c.out;
    command.err = c.err;
    const Result r = harness::Run(command);
    EXPECT_EQ(r.signal, SIGPIPE) << testing::PrintToString(c.args);
    EXPECT_EQ(r.out + r.err, "") << testing::PrintToString(c.args);
  }
}

// Whatever happens to one stream, the other still gets its text and the
// status is the usual one.
TEST(Faults, ClosedOrFullOutputKeepsTheStatus) {
  const std::string undefined = "flag provided but not defined: -x\n";
  struct Case {
    std::vector<std::string> args;
    Sink out, err;
    int status;
    std::string out_text;  // checked when captured
    std::string err_text;  // checked when captured; "word": one word
  } cases[] = {
      {{}, Sink::kClosed, Sink::kCapture, 0, "", "word"},
      {{}, Sink::kFull, Sink::kCapture, 0, "", "word"},
      {{}, Sink::kClosed, Sink::kClosed, 0, "", ""},
      {{"-v"}, Sink::kClosed, Sink::kCapture, 0, "", ""},
      {{"-v"}, Sink::kFull, Sink::kCapture, 0, "", ""},
      {{"-vv"}, Sink::kClosed, Sink::kCapture, 0, "", ""},
      {{"-vv"}, Sink::kFull, Sink::kCapture, 0, "", ""},
      {{"-v"}, Sink::kCapture, Sink::kClosed, 0, "0.1.0", ""},
      {{"-v"}, Sink::kCapture, Sink::kFull, 0, "0.1.0", ""},
      {{"-v"}, Sink::kClosed, Sink::kClosed, 0, "", ""},
      {{"-x"}, Sink::kCapture, Sink::kClosed, 2, "", ""},
      {{"-x"}, Sink::kCapture, Sink::kFull, 2, "", ""},
      {{"-x"}, Sink::kClosed, Sink::kCapture, 2, "", undefined + Usage()},
      {{"-x"}, Sink::kClosed, Sink::kClosed, 2, "", ""},
      {{"-h"}, Sink::kCapture, Sink::kClosed, 2, "", ""},
      {{"-h"}, Sink::kCapture, Sink::kFull, 2, "", ""},
      {{"-h"}, Sink::kFull, Sink::kCapture, 2, "", Usage()},
  };
  for (const Case& c : cases) {
    Command command = Pronix(c.args);
    command.out = c.out;
    command.err = c.err;
    const Result r = harness::Run(command);
    const std::string what = testing::PrintToString(c.args) + " out " +
                             std::to_string(static_cast<int>(c.out)) + " err " +
                             std::to_string(static_cast<int>(c.err));
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.signal, 0) << what;
    EXPECT_EQ(r.out, c.out_text) << what;
    if (c.err_text == "word") {
      EXPECT_TRUE(harness::IsDefaultWord(r.err)) << what << r.err;
    } else {
      EXPECT_EQ(r.err, c.err_text) << what;
    }
  }
}

// Argument bytes that are not UTF-8, or not printable, reach the messages
// as the rules say: %s as they are, %q escaped.
TEST(Faults, ArgumentBytesThatAreNotText) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-\xff"}, "flag provided but not defined: -\xff"},
      {{"--\xc3=1"}, "flag provided but not defined: -\xc3"},
      {{"-=\xff"}, "bad flag syntax: -=\xff"},
      {{"---\x01\n"}, "bad flag syntax: ---\x01\n"},
      {{"-r=\xe2\x82"},
       "invalid boolean value \"\\xe2\\x82\" for -r: parse error"},
      {{"-d", "\xc0\xaf"},
       "invalid value \"\\xc0\\xaf\" for flag -d: parse error"},
      {{"-p", "\xed\xa0\x80"},
       "invalid value \"\\xed\\xa0\\x80\" for flag -p: parse error"},
      {{"-p", "\xf4\x90\x80\x80"},
       "invalid value \"\\xf4\\x90\\x80\\x80\" for flag -p: parse error"},
      {{"-p", "\xc3\xa9\x80"},
       "invalid value \"\xc3\xa9\\x80\" for flag -p: parse error"},
      {{"-p", "\xc2\x85"},
       "invalid value \"\\u0085\" for flag -p: parse error"},
      {{"-d", "\xf3\xa0\x80\x81"},
       "invalid value \"\\U000e0001\" for flag -d: parse error"},
      {{"-p=\x01\x7f\x1b"},
       "invalid value \"\\x01\\u007f\\x1b\" for flag -p: parse error"},
      {{"-d", "1\xff"}, "invalid value \"1\\xff\" for flag -d: parse error"},
  };
  for (const Case& c : cases) {
    const Result r = RunPronix(c.args);
    EXPECT_EQ(r.err, c.message + "\n" + Usage())
        << testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(c.args);
  }

  // A program path that is not UTF-8 is named as it is.
  Command c = Pronix({"-h"});
  c.argv[0] = "bin/\xff\xfe\x01";
  const Result help = harness::Run(c);
  EXPECT_EQ(help.err, Usage("bin/\xff\xfe\x01"));
  EXPECT_EQ(help.status, 2);

  // Such an argument that is no option ends the options like any other.
  const Result word = RunPronix({"\xff\xfe", "-v"});
  EXPECT_TRUE(harness::IsDefaultWord(word.err)) << word.err;
  EXPECT_EQ(word.out, "");
  EXPECT_EQ(word.status, 0);
}

}  // namespace
