// Runs the built command with what a parent may hand down besides its
// arguments: a signal mask, ignored or pending signals, a file-size limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kBinary = PRONIX_BINARY;

const std::regex kDefaultWord(
    "([bcdfghjklmnpqrstvz][aeioy][bcdfghjklmnpqrstvxz]|"
    "[aeioy][bcdfghjklmnpqrstvxz][aeioy])[0-9]{2}");

struct Start {
  std::vector<std::string> args;  // after the program path
  std::vector<int> blocked;       // in the signal mask
  std::vector<int> ignored;       // set to SIG_IGN
  std::vector<int> pending;       // raised while blocked, before exec
  rlim_t file_size = RLIM_INFINITY;
  std::string out_file, err_file;  // empty: a pipe
};

struct Child {
  pid_t pid = -1;
  int out = -1, err = -1;  // read ends of the pipes, -1 for a file
};

struct Ended {
  int status = -1;  // exit status, -1 when a signal ended it
  int signal = 0;
  std::string out, err;  // what came through the pipes
};

int Sink(const std::string& file, int* read_end) {
  if (!file.empty())
    return open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  *read_end = fds[0];
  return fds[1];
}

Child Spawn(const Start& s) {
  Child c;
  const int out = Sink(s.out_file, &c.out);
  const int err = Sink(s.err_file, &c.err);
  std::vector<std::string> strings = {kBinary};
  strings.insert(strings.end(), s.args.begin(), s.args.end());
  std::vector<char*> argv;
  for (std::string& a : strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  c.pid = fork();
  if (c.pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    sigset_t mask;
    sigemptyset(&mask);
    for (int sig : s.blocked) sigaddset(&mask, sig);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    signal(SIGPIPE, SIG_DFL);
    for (int sig : s.ignored) signal(sig, SIG_IGN);
    for (int sig : s.pending) raise(sig);
    const rlimit limit = {s.file_size, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    // A death by SIGXFSZ would dump core into the test's folder.
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    execv(kBinary.c_str(), argv.data());
    _exit(127);
  }
  close(out);
  close(err);
  return c;
}

// Reads fd into text until it holds `breaks` line breaks and `tail` bytes
// after the last, or the pipe ends, or 20 s pass.
bool ReadUntil(int fd, std::string& text, long breaks, std::size_t tail) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    const std::size_t last = text.rfind('\n');
    const std::size_t after =
        last == std::string::npos ? text.size() : text.size() - last - 1;
    if (std::count(text.begin(), text.end(), '\n') >= breaks && after >= tail)
      return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    text.append(buf, n);
  }
}

void Drain(int fd, std::string& text) {
  if (fd < 0) return;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, n);
  close(fd);
}

// Waits up to 20 s for the child to end, then kills it: a child that
// outlives the wait shows as killed by SIGKILL.
Ended Finish(Child c, std::string err_so_far = "") {
  Ended e;
  e.err = std::move(err_so_far);
  int ws = 0;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(c.pid, &ws, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(c.pid, SIGKILL);
      waitpid(c.pid, &ws, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Drain(c.out, e.out);
  Drain(c.err, e.err);
  if (WIFEXITED(ws)) e.status = WEXITSTATUS(ws);
  if (WIFSIGNALED(ws)) e.signal = WTERMSIG(ws);
  return e;
}

// The signal's short name, so that a failure reads TERM and not 15; 0 for
// none.
std::string Name(int sig) {
  const char* name = sig == 0 ? nullptr : sigabbrev_np(sig);
  return name != nullptr ? name : std::to_string(sig);
}

// Each case: what the parent blocked and ignored, the signal sent once the
// first word is out, and whether the loop goes on after it.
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
  for (const Case& k : cases) {
    Start s;
    s.args = {"-r"};
    s.blocked = k.blocked;
    s.ignored = k.ignored;
    Child c = Spawn(s);
    std::string text;
    ASSERT_TRUE(ReadUntil(c.err, text, 0, 5)) << Name(k.sent) << text;
    kill(c.pid, k.sent);
    if (k.survives) {
      // It goes on writing words after the signal.
      EXPECT_TRUE(ReadUntil(c.err, text, 2, 5)) << Name(k.sent);
      kill(c.pid, SIGKILL);
    }
    const Ended e = Finish(c, text);
    EXPECT_EQ(Name(e.signal), Name(k.survives ? SIGKILL : k.sent))
        << "sent " << Name(k.sent);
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
    Start s;
    s.blocked = {k.pending};
    s.ignored = k.ignored;
    s.pending = {k.pending};
    const Ended e = Finish(Spawn(s));
    if (k.survives) {
      EXPECT_EQ(e.status, 0) << Name(k.pending);
      EXPECT_TRUE(std::regex_match(e.err, kDefaultWord)) << e.err;
    } else {
      EXPECT_EQ(Name(e.signal), Name(k.pending));
      EXPECT_EQ(e.err, "") << Name(k.pending);
    }
    EXPECT_EQ(e.out, "") << Name(k.pending);
  }
}

class FileSizeLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = testing::TempDir() + "pronix_inherited_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  static off_t Size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
  }

  std::string dir_;
};

// Words that do not fit under the limit are lost as on a closed stream;
// the status stays 0.
TEST_F(FileSizeLimit, LosesWordsWithoutEndingTheProcess) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"-p", "6", "-d", "9"}}) {
    Start s;
    s.args = args;
    s.file_size = 0;
    s.err_file = dir_ + "/err";
    const Ended e = Finish(Spawn(s));
    EXPECT_EQ(e.status, 0) << testing::PrintToString(args);
    EXPECT_EQ(Name(e.signal), Name(0)) << testing::PrintToString(args);
    EXPECT_EQ(Size(s.err_file), 0);
    EXPECT_EQ(e.out, "");
  }
}

// The first word fits; the line breaks and words after it do not, and the
// loop goes on until a signal ends it.
TEST_F(FileSizeLimit, RepeatGoesOnPastTheLimit) {
  Start s;
  s.args = {"-r"};
  s.file_size = 5;
  s.err_file = dir_ + "/err";
  Child c = Spawn(s);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Size(s.err_file) < 5 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(Size(s.err_file), 5);
  // Four periods of 300 ms: a process that died at the next write is gone
  // by then; one slowed down by a busy machine passes, never fails falsely.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  kill(c.pid, SIGTERM);
  const Ended e = Finish(c);
  EXPECT_EQ(Name(e.signal), Name(SIGTERM));
  EXPECT_EQ(Size(s.err_file), 5);
}

// The version texts and the command-line messages are no words: past the
// limit they end the process by the signal, as a broken pipe does.
TEST_F(FileSizeLimit, EndsVersionsAndMessages) {
  struct Case {
    std::vector<std::string> args;
    bool to_out;
  } cases[] = {
      {{"-v"}, true},
      {{"-vv"}, true},
      {{"-x"}, false},
      {{"-h"}, false},
  };
  for (const Case& k : cases) {
    Start s;
    s.args = k.args;
    s.file_size = 0;
    (k.to_out ? s.out_file : s.err_file) = dir_ + "/file";
    const Ended e = Finish(Spawn(s));
    EXPECT_EQ(Name(e.signal), Name(SIGXFSZ)) << testing::PrintToString(k.args);
    EXPECT_EQ(e.out + e.err, "") << testing::PrintToString(k.args);
  }
}

}  // namespace
