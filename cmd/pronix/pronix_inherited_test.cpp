// Runs the built command with what a parent may hand down besides its
// arguments: a signal mask, ignored or pending signals, a file-size limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testing/expect.hpp"
#include "testing/process.hpp"
#include "testing/pronix_command.hpp"

namespace {

using harness::Command;
using harness::FileSizeLimit;
using harness::LimitFileSize;
using harness::Lines;
using harness::Process;
using harness::Pronix;
using harness::Result;
using harness::SignalName;
using harness::Sink;

// Each case: what the parent blocked and ignored, the signal sent once the
// first word is out, and whether the loop goes on after it. The cases run
// side by side; a loop that outlives a signal that should end it fails at
// its time limit.
TEST(Inherited, BlockedSignalsStillEndTheLoop) {
  const std::vector<int> all = {SIGINT, SIGHUP, SIGTERM};
  struct Case {
    std::vector<int> blocked, ignored;
    int sent;
    bool survives;
  } cases[] = {
      {all, {}, SIGINT, false},         {all, {}, SIGHUP, false},
      {all, {}, SIGTERM, false},        {{SIGTERM}, {}, SIGTERM, false},
      {all, {SIGTERM}, SIGTERM, false}, {all, {SIGINT}, SIGINT, true},
      {all, {SIGHUP}, SIGHUP, true},
  };
  std::vector<std::unique_ptr<Process>> runs;
  for (const Case& k : cases) {
    Command c = Pronix({"-r"});
    c.blocked = k.blocked;
    c.ignored = k.ignored;
    c.limit = std::chrono::seconds(10);
    runs.push_back(std::make_unique<Process>(c));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_TRUE(runs[i]->ReadErrUntil(Lines(0, 5)))
        << SignalName(cases[i].sent);
    runs[i]->Kill(cases[i].sent);
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    if (k.survives) {
      // It goes on writing words after the signal.
      EXPECT_TRUE(runs[i]->ReadErrUntil(Lines(2, 5))) << SignalName(k.sent);
      runs[i]->Kill(SIGKILL);
    }
    const Result e = runs[i]->Wait();
    EXPECT_EQ(SignalName(e.signal), SignalName(k.survives ? SIGKILL : k.sent))
        << "sent " << SignalName(k.sent);
  }
}

// A signal sent while the parent held it back is still pending when the
// command starts, and ends it there unless it was ignored.
TEST(Inherited, PendingSignalsEndTheProcessAtStart) {
  struct Case {
    std::vector<int> ignored;
    int pending;
    bool survives;
  } cases[] = {
      {{}, SIGINT, false},      {{}, SIGHUP, false},
      {{}, SIGTERM, false},     {{SIGTERM}, SIGTERM, false},
      {{SIGINT}, SIGINT, true}, {{SIGHUP}, SIGHUP, true},
  };
  for (const Case& k : cases) {
    Command c = Pronix();
    c.blocked = {k.pending};
    c.ignored = k.ignored;
    c.pending = {k.pending};
    const Result e = harness::Run(c);
    if (k.survives) {
      EXPECT_EQ(e.status, 0) << SignalName(k.pending);
      EXPECT_TRUE(harness::IsDefaultWord(e.err)) << e.err;
    } else {
      EXPECT_EQ(SignalName(e.signal), SignalName(k.pending));
      EXPECT_EQ(e.err, "") << SignalName(k.pending);
    }
    EXPECT_EQ(e.out, "") << SignalName(k.pending);
  }
}

// Words that do not fit under the limit are lost as on a closed stream;
// the status stays 0.
TEST_F(FileSizeLimit, LosesWordsWithoutEndingTheProcess) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"-p", "6", "-d", "9"}}) {
    Command c = ToFile(args);
    LimitFileSize(c, 0);
    const Result e = harness::Run(c);
    EXPECT_EQ(e.status, 0) << testing::PrintToString(args);
    EXPECT_EQ(SignalName(e.signal), SignalName(0))
        << testing::PrintToString(args);
    EXPECT_EQ(Size(c.err_file), 0);
    EXPECT_EQ(e.out, "");
  }
}

// Past the limit the version texts and the command-line messages are lost
// as on a full disk: the status is the usual one, and no signal ends the
// process.
TEST_F(FileSizeLimit, KeepsTheStatusOfVersionsAndMessages) {
  struct Case {
    std::vector<std::string> args;
    bool to_out;
    int status;
  } cases[] = {
      {{"-v"}, true, 0},
      {{"-vv"}, true, 0},
      {{"-x"}, false, 2},
      {{"-h"}, false, 2},
  };
  for (const Case& k : cases) {
    Command c = ToFile(k.args, k.to_out);
    LimitFileSize(c, 0);
    const Result e = harness::Run(c);
    EXPECT_EQ(SignalName(e.signal), SignalName(0))
        << testing::PrintToString(k.args);
    EXPECT_EQ(e.status, k.status) << testing::PrintToString(k.args);
    EXPECT_EQ(Size(k.to_out ? c.out_file : c.err_file), 0);
    EXPECT_EQ(e.out + e.err, "") << testing::PrintToString(k.args);
  }
}

// A parent that blocked the broken-pipe signal does not keep it from
// ending the version texts and the messages; one that ignored it does,
// and a word is never ended by it. One left pending by the parent is not
// the command's: the run goes on as usual.
TEST(Inherited, BrokenPipeSignalAsTheParentLeftIt) {
  const std::vector<int> pipe = {SIGPIPE};
  struct Case {
    std::vector<std::string> args;
    Sink out, err;
    std::vector<int> ignored, pending;
    int status, signal;
  } cases[] = {
      {{"-v"}, Sink::kBrokenPipe, Sink::kCapture, {}, {}, -1, SIGPIPE},
      {{"-vv"}, Sink::kBrokenPipe, Sink::kCapture, {}, {}, -1, SIGPIPE},
      {{"-x"}, Sink::kCapture, Sink::kBrokenPipe, {}, {}, -1, SIGPIPE},
      {{"-h"}, Sink::kCapture, Sink::kBrokenPipe, {}, {}, -1, SIGPIPE},
      {{"-v"}, Sink::kBrokenPipe, Sink::kCapture, pipe, {}, 0, 0},
      {{"-x"}, Sink::kCapture, Sink::kBrokenPipe, pipe, {}, 2, 0},
      {{}, Sink::kCapture, Sink::kBrokenPipe, {}, {}, 0, 0},
      {{}, Sink::kCapture, Sink::kCapture, {}, pipe, 0, 0},
      {{"-v"}, Sink::kBrokenPipe, Sink::kCapture, {}, pipe, -1, SIGPIPE},
  };
  for (const Case& k : cases) {
    Command c = Pronix(k.args);
    c.out = k.out;
    c.err = k.err;
    c.blocked = pipe;
    c.ignored = k.ignored;
    c.pending = k.pending;
    const Result e = harness::Run(c);
    const std::string what = testing::PrintToString(k.args) +
                             (k.ignored.empty() ? "" : " ignored") +
                             (k.pending.empty() ? "" : " pending");
    EXPECT_EQ(SignalName(e.signal), SignalName(k.signal)) << what;
    EXPECT_EQ(e.status, k.status) << what;
    EXPECT_EQ(e.out, "") << what;
    if (k.err == Sink::kCapture && k.args.empty()) {
      EXPECT_TRUE(harness::IsDefaultWord(e.err)) << what << e.err;
    } else {
      EXPECT_EQ(e.err, "") << what;
    }
  }
}

}  // namespace
