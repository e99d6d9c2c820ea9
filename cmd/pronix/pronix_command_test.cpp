// Runs the built command as a user would and checks the bytes it writes,
// its exit status or the signal that ended it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string kBinary = PRONIX_BINARY;

const std::string kUsage =
    "  -d int\n"
    "    \tnumber of digits after prefix (default 2)\n"
    "  -p int\n"
    "    \tnumber of letters starting the word (default 3)\n"
    "  -r\trepeat generating words until interrupted with ctrl+c\n"
    "  -v\tPrint version and exit\n"
    "  -vv\n"
    "    \tPrint version with details and exit\n";

std::string Usage(const std::string& path = kBinary) {
  return "Usage of " + path + ":\n" + kUsage;
}

// How the child's standard output or error is connected.
enum class Sink { kCapture, kClosed, kBrokenPipe, kFull };

struct Spawn {
  std::vector<std::string> args;               // after the program path
  std::optional<std::string> argv0 = kBinary;  // nullopt: empty argv
  Sink out = Sink::kCapture;
  Sink err = Sink::kCapture;
  std::vector<int> ignored;  // signals ignored when the child starts
};

struct Child {
  pid_t pid = -1;
  int out = -1;  // read ends, -1 when not captured
  int err = -1;
};

int SinkFd(Sink s, int* capture_read) {
  int fds[2];
  switch (s) {
    case Sink::kCapture:
      if (pipe(fds) != 0) return -1;
      *capture_read = fds[0];
      return fds[1];
    case Sink::kBrokenPipe:
      if (pipe(fds) != 0) return -1;
      close(fds[0]);  // no reader from the start
      return fds[1];
    case Sink::kFull:
      return open("/dev/full", O_WRONLY);
    case Sink::kClosed:
      return -1;
  }
  return -1;
}

Child Start(const Spawn& s) {
  Child c;
  const int out = SinkFd(s.out, &c.out);
  const int err = SinkFd(s.err, &c.err);
  std::vector<std::string> strings;
  if (s.argv0) strings.push_back(*s.argv0);
  strings.insert(strings.end(), s.args.begin(), s.args.end());
  std::vector<char*> argv;
  for (std::string& a : strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  c.pid = fork();
  if (c.pid == 0) {
    // Standard input is never read; give it nothing.
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    if (out >= 0)
      dup2(out, 1);
    else
      close(1);
    if (err >= 0)
      dup2(err, 2);
    else
      close(2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    for (int sig : s.ignored) signal(sig, SIG_IGN);
    signal(SIGPIPE, SIG_DFL);
    execv(kBinary.c_str(), argv.data());
    _exit(127);
  }
  if (out >= 0) close(out);
  if (err >= 0) close(err);
  return c;
}

// Drains both pipes together, so a child that fills one while the other
// is being read cannot stall.
void ReadBoth(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd p[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* text[2] = {&out, &err};
  while (p[0].fd >= 0 || p[1].fd >= 0) {
    if (poll(p, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || p[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = read(p[i].fd, buf, sizeof buf);
      if (n > 0) {
        text[i]->append(buf, n);
      } else {
        close(p[i].fd);
        p[i].fd = -1;
      }
    }
  }
}

struct Result {
  std::string out, err;
  int status = -1;  // exit status, or -1 when a signal ended the child
  int signal = 0;
};

Result Wait(Child c) {
  Result r;
  ReadBoth(c.out, c.err, r.out, r.err);
  int ws = 0;
  waitpid(c.pid, &ws, 0);
  if (WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
  if (WIFSIGNALED(ws)) r.signal = WTERMSIG(ws);
  return r;
}

Result RunCommand(const Spawn& s) { return Wait(Start(s)); }
Result RunCommand(std::vector<std::string> args) {
  Spawn s;
  s.args = std::move(args);
  return RunCommand(s);
}

// Reads from fd until `text` holds `count` line breaks and `tail` more
// bytes after the last one, or 20 s pass. The line break and the word after
// it are two writes, so waiting for the word's bytes keeps a signal sent
// next from landing between them.
bool ReadLines(int fd, std::string& text, int count, std::size_t tail = 0) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto done = [&] {
    const auto breaks = std::count(text.begin(), text.end(), '\n');
    const std::size_t last = text.rfind('\n');
    const std::size_t after =
        last == std::string::npos ? text.size() : text.size() - last - 1;
    return breaks >= count && after >= tail;
  };
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    text.append(buf, n);
  }
  return true;
}

bool StillRunning(pid_t pid) {
  int ws;
  return waitpid(pid, &ws, WNOHANG) == 0;
}

const std::regex kDefaultWord(
    "([bcdfghjklmnpqrstvz][aeioy][bcdfghjklmnpqrstvxz]|"
    "[aeioy][bcdfghjklmnpqrstvxz][aeioy])[0-9]{2}");

TEST(Command, WritesOneWordToStandardError) {
  for (int i = 0; i < 20; ++i) {
    const Result r = RunCommand(std::vector<std::string>{});
    EXPECT_TRUE(std::regex_match(r.err, kDefaultWord)) << r.err;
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
    const Result r = RunCommand(c.args);
    EXPECT_TRUE(std::regex_match(r.err, std::regex(c.pattern)))
        << testing::PrintToString(c.args) << " wrote " << r.err;
    EXPECT_EQ(r.out, "") << testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 0) << testing::PrintToString(c.args);
  }
}

TEST(Command, LongWordsAreWrittenWhole) {
  const Result r = RunCommand({"-d", "1000000"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.err.size(), 1000003u);
  EXPECT_EQ(r.err.find_first_not_of("0123456789", 3), std::string::npos);
}

// Whether the command, built like this test, can see a request that the
// allocator cannot meet as bad_alloc: AddressSanitizer's operator new ends
// the process instead, so there only counts past what a vector can hold,
// refused before any allocation, are tried.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHugeAllocationsThrow = false;
#else
constexpr bool kHugeAllocationsThrow = true;
#endif

// Past what the machine can hold, with the letters or without.
TEST(Command, WordTooLargeForMemoryIsAnError) {
  struct Case {
    std::vector<std::string> args;
    std::string digits;
    bool allocates;
  } cases[] = {
      {{"-d", "9223372036854775807"}, "9223372036854775807", false},
      {{"-p", "0", "-d", "0x7fffffffffffffff"}, "9223372036854775807", false},
      {{"-d", "1125899906842624", "-r"}, "1125899906842624", true},
  };
  for (const Case& c : cases) {
    if (c.allocates && !kHugeAllocationsThrow) continue;
    const Result r = RunCommand(c.args);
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
    const Result r = RunCommand(c.args);
    EXPECT_EQ(r.err, c.message + "\n" + Usage())
        << testing::PrintToString(c.args);
    EXPECT_EQ(r.out, "") << testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(c.args);
  }
}

TEST(Command, HelpWritesUsageOnly) {
  for (const char* arg : {"-h", "-help", "--help", "--h", "-help=1"}) {
    const Result r = RunCommand({arg});
    EXPECT_EQ(r.err, Usage()) << arg;
    EXPECT_EQ(r.out, "") << arg;
    EXPECT_EQ(r.status, 2) << arg;
  }
}

TEST(Command, UsageNamesTheProgramAsStarted) {
  Spawn s;
  s.argv0 = "some/relative path";
  s.args = {"-h"};
  EXPECT_EQ(RunCommand(s).err, Usage("some/relative path"));
}

TEST(Command, EmptyArgumentVectorRunsWithoutArguments) {
  Spawn s;
  s.argv0 = std::nullopt;
  const Result r = RunCommand(s);
  EXPECT_TRUE(std::regex_match(r.err, kDefaultWord)) << r.err;
  EXPECT_EQ(r.status, 0);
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
    const Result r = RunCommand(c.args);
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
  Spawn s;
  s.args = {"-r"};
  Child c = Start(s);
  std::string text;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(ReadLines(c.err, text, 2, 5)) << text;
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Two sleeps of 300 ms at least; no upper bound is asserted.
  EXPECT_GE(elapsed, std::chrono::milliseconds(590));
  kill(c.pid, SIGINT);
  const Result r = Wait(c);
  EXPECT_EQ(r.signal, SIGINT);
  // On a busy machine the interrupt may still come between a line break and
  // its word, the two writes of one period; that leaves the line break.
  text += r.err == "\n" ? "" : r.err;
  EXPECT_NE(text.back(), '\n');
  std::vector<std::string> words;
  for (std::size_t at = 0, next; at <= text.size(); at = next + 1) {
    next = text.find('\n', at);
    if (next == std::string::npos) next = text.size();
    words.push_back(text.substr(at, next - at));
  }
  ASSERT_GE(words.size(), 3u);
  for (const std::string& w : words) {
    EXPECT_TRUE(std::regex_match(w, kDefaultWord)) << w;
  }
}

TEST(Repeat, EmptyWordsLeaveOnlyLineBreaks) {
  Spawn s;
  s.args = {"-p", "0", "-d", "0", "-r"};
  Child c = Start(s);
  std::string text;
  ASSERT_TRUE(ReadLines(c.err, text, 2));
  kill(c.pid, SIGTERM);
  const Result r = Wait(c);
  EXPECT_EQ((text + r.err).find_first_not_of('\n'), std::string::npos);
  EXPECT_EQ(r.signal, SIGTERM);
}

// Each case: the signals ignored at start, the signal sent after two
// words, whether the loop survives it.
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
  for (const Case& k : cases) {
    Spawn s;
    s.args = {"-r"};
    s.ignored = k.ignored;
    Child c = Start(s);
    std::string text;
    ASSERT_TRUE(ReadLines(c.err, text, 1)) << strsignal(k.sent);
    kill(c.pid, k.sent);
    if (k.survives) {
      // It goes on writing words after the signal.
      ASSERT_TRUE(ReadLines(c.err, text, 3)) << strsignal(k.sent);
      kill(c.pid, SIGKILL);
    }
    const Result r = Wait(c);
    EXPECT_EQ(r.signal, k.survives ? SIGKILL : k.sent) << strsignal(k.sent);
  }
}

TEST(Faults, LostWordsAreNotErrors) {
  for (Sink sink : {Sink::kBrokenPipe, Sink::kClosed, Sink::kFull}) {
    Spawn s;
    s.err = sink;
    const Result r = RunCommand(s);
    EXPECT_EQ(r.status, 0) << static_cast<int>(sink);
    EXPECT_EQ(r.signal, 0) << static_cast<int>(sink);
  }
}

TEST(Faults, RepeatGoesOnWhenItsWordsAreLost) {
  for (Sink sink : {Sink::kBrokenPipe, Sink::kClosed, Sink::kFull}) {
    Spawn s;
    s.args = {"-r"};
    s.err = sink;
    s.out = Sink::kCapture;
    Child c = Start(s);
    // A process that died of the first write would be gone long before
    // this; one that is slow to start passes anyway, never fails falsely.
    usleep(800'000);
    EXPECT_TRUE(StillRunning(c.pid)) << static_cast<int>(sink);
    kill(c.pid, SIGTERM);
    const Result r = Wait(c);
    EXPECT_EQ(r.signal, SIGTERM) << static_cast<int>(sink);
    EXPECT_EQ(r.out, "") << static_cast<int>(sink);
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
    Spawn s;
    s.args = c.args;
    s.out = c.out;
    s.err = c.err;
    const Result r = RunCommand(s);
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
    Spawn s;
    s.args = c.args;
    s.out = c.out;
    s.err = c.err;
    const Result r = RunCommand(s);
    const std::string what = testing::PrintToString(c.args) + " out " +
                             std::to_string(static_cast<int>(c.out)) + " err " +
                             std::to_string(static_cast<int>(c.err));
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.signal, 0) << what;
    EXPECT_EQ(r.out, c.out_text) << what;
    if (c.err_text == "word") {
      EXPECT_TRUE(std::regex_match(r.err, kDefaultWord)) << what << r.err;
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
    const Result r = RunCommand(c.args);
    EXPECT_EQ(r.err, c.message + "\n" + Usage())
        << testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(c.args);
  }

  // A program path that is not UTF-8 is named as it is.
  Spawn s;
  s.argv0 = "bin/\xff\xfe\x01";
  s.args = {"-h"};
  const Result help = RunCommand(s);
  EXPECT_EQ(help.err, Usage("bin/\xff\xfe\x01"));
  EXPECT_EQ(help.status, 2);

  // Such an argument that is no option ends the options like any other.
  const Result word = RunCommand({"\xff\xfe", "-v"});
  EXPECT_TRUE(std::regex_match(word.err, kDefaultWord)) << word.err;
  EXPECT_EQ(word.out, "");
  EXPECT_EQ(word.status, 0);
}

}  // namespace
