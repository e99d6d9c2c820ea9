// pronix: writes a short random word that is easy to say, to standard
// error; with -r a new one every 300 ms until a signal ends the process.
#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/write.hpp"
#include "cmd/pronix/options.hpp"
#include "pronix/flag.hpp"
#include "pronix/imprex.hpp"
#include "pronix/pronix.hpp"

// The build gives every processor 64-bit file offsets and times.
static_assert(sizeof(off_t) == 8 && sizeof(time_t) == 8);

namespace {

bool repeat = false;

// Unbuffered, so each word reaches a terminal or pipe when it is made.
void writeErr(std::string_view text) {
  static_cast<void>(pronix::base::WriteAll(STDERR_FILENO, text));
}

// Measured on the monotonic clock, so setting the wall clock neither
// shortens nor stretches the pause.
void sleep300ms() {
  timespec left = {0, 300'000'000};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
}

// Interrupt, hang-up and termination end the process by their default
// action. Interrupt and hang-up keep the disposition the process was
// started with, so a background job that ignores them goes on; termination
// must always end the process. A signal mask inherited from the parent
// would hold all three back and leave -r running for ever, and would hold
// back the broken-pipe signal that a reader who has gone sends to the
// version text and the messages; an ignored broken pipe stays ignored.
// Going past the file-size limit never ends the process: the write fails
// and its text is lost, as on a full disk.
void restoreSignals() {
  struct sigaction sa = {};
  if (sigaction(SIGTERM, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN) {
    signal(SIGTERM, SIG_DFL);
  }
  signal(SIGXFSZ, SIG_IGN);
  // A broken pipe left pending by the parent came from the parent's own
  // writes; setting it to be ignored for a moment discards it.
  if (sigaction(SIGPIPE, nullptr, &sa) == 0 && sa.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGPIPE, SIG_DFL);
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGHUP);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
}

// A word too large for memory ends the process with one line and status
// 1; the line is built without allocating, as memory has just run out.
std::string nextWord() {
  try {
    return pronix::New();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  constexpr std::string_view kHead = "pronix: cannot make a word of ";
  constexpr std::string_view kTail = " digits: not enough memory\n";
  char line[kHead.size() + 20 + kTail.size()];
  char* end = kHead.copy(line, kHead.size()) + line;
  end = std::to_chars(end, end + 20, pronix::DigitLength).ptr;
  end += kTail.copy(end, kTail.size());
  writeErr(std::string_view(line, static_cast<std::size_t>(end - line)));
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  restoreSignals();

  // A start without even a program path runs as one with an empty path.
  pronix::flag::FlagSet& flags = pronix::flag::CommandLine();
  flags.SetName(argc > 0 ? argv[0] : "");
  imprex::InitFlags();
  pronix::command::AddWordOptions(flags, &pronix::PrefixLength,
                                  &pronix::DigitLength, &repeat);
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0),
                                           argv + argc);
  // Exits with status 2 on a bad command line, so returns only success.
  static_cast<void>(flags.Parse(args));
  imprex::AsFlagged();

  // From here on only words go out. A reader that has gone loses them
  // silently instead of ending the process.
  signal(SIGPIPE, SIG_IGN);

  writeErr(nextWord());
  if (!repeat) return 0;
  for (;;) {
    sleep300ms();
    const std::string word = nextWord();
    writeErr("\n");
    writeErr(word);
  }
}
