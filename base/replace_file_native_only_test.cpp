// ReplaceFile while each signal that ends a process is raised: what
// qemu-user cannot host (base/CMakeLists.txt says why).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/replace_file.hpp"
#include "base/replace_file_testing.hpp"
#include "testing/expect.hpp"
#include "testing/print_error.hpp"
#include "testing/process.hpp"

namespace pronix::base {
namespace {

using harness::Names;
using harness::ReadFile;

// Every signal whose default action ends the process, sent rather than
// raised by a fault: each is held while the temporary file exists.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
#ifdef SIGSTKFLT  // none on MIPS
    SIGSTKFLT,
#endif
#ifdef SIGEMT  // MIPS's own
    SIGEMT,
#endif
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

// The names of the files that inotify's watch on a folder saw created
// and then deleted.
std::vector<std::string> MadeAndRemoved(int watch) {
  alignas(inotify_event) char events[4096];
  std::vector<std::string> created, removed;
  for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      if (e->len > 0 && (e->mask & IN_CREATE) != 0) created.push_back(e->name);
      if (e->len > 0 && (e->mask & IN_DELETE) != 0 &&
          std::find(created.begin(), created.end(), e->name) != created.end()) {
        removed.push_back(e->name);
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return removed;
}

// A signal that would end the process, come while the temporary file is
// being made, stops the replacement instead: the temporary file is made,
// then goes, the old file stays as it was, and the signal then ends the
// process. Run in a child, which the signal ends; it dumps no core.
TEST_F(ReplaceFileTest, StopsForASignalThatEndsTheProcess) {
  std::vector<int> signals(std::begin(kEndingSignals),
                           std::end(kEndingSignals));
  signals.push_back(SIGRTMIN);
  signals.push_back(SIGRTMAX);
  static int sent = 0;
  for (const int sig : signals) {
    ASSERT_EQ(ReplaceFile(file_, "old\n"), Error());
    sent = sig;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir_.c_str(), IN_CREATE | IN_DELETE), 0);
    harness::Process child(
        [&] {
          const rlimit no_core = {0, 0};
          setrlimit(RLIMIT_CORE, &no_core);
          signal(sig, SIG_DFL);
          SetTemporarySuffixForTesting([] {
            raise(sent);
            return std::string("AAAAAA");
          });
          const Error err = ReplaceFile(file_, "new\n");
          return err.ok() ? 3 : 4;
        },
        std::chrono::seconds(30));
    const harness::Result r = child.Wait();
    EXPECT_EQ(r.status, -1) << strsignal(sig);
    EXPECT_EQ(r.signal, sig) << strsignal(sig) << ": ended by " << r.signal;
    // Held back, the signal ended the process only once the temporary
    // file had been made and removed.
    EXPECT_EQ(MadeAndRemoved(watch), std::vector<std::string>{"unit.AAAAAA"})
        << strsignal(sig);
    close(watch);
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"unit"}) << strsignal(sig);
    EXPECT_EQ(ReadFile(file_), "old\n") << strsignal(sig);
  }
}

}  // namespace
}  // namespace pronix::base
