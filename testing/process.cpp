/*
 * Runs a child for a test: either a program, started by execve with a rebuilt environment, reset
 * signals and limits, or a function run after a fork. The child's standard output and error go to
 * pipes or to other sinks. Start wires the descriptors and, for a program, learns of a failed exec
 * through a close-on-exec pipe. Pump reads both pipes until a predicate holds, both close, or the
 * deadline set by Start passes. Wait pumps, then polls waitpid and kills the child at the
 * deadline.
 */
#include "testing/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

extern char** environ;

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

// The descriptor the child gets for a sink; for kCapture *read_end is the
// test's end of the pipe. -1 for kClosed or on failure.
int OpenSink(Sink sink, const std::string& file, int* read_end) {
  int fds[2];
  switch (sink) {
    case Sink::kCapture:
      // Both ends are close-on-exec; the child's write end survives exec only because Connect
      // dup2s it onto 1 or 2, and the copy dup2 makes lacks the flag.
      if (pipe2(fds, O_CLOEXEC) != 0) return -1;
      *read_end = fds[0];
      return fds[1];
    case Sink::kBrokenPipe:
      // The read end is closed at once, so the child's first write gets SIGPIPE, or EPIPE where
      // that signal is ignored.
      if (pipe2(fds, O_CLOEXEC) != 0) return -1;
      close(fds[0]);
      return fds[1];
    case Sink::kFull:
      return open("/dev/full", O_WRONLY | O_CLOEXEC);
    case Sink::kNull:
      return open("/dev/null", O_WRONLY | O_CLOEXEC);
    case Sink::kFile:
      return open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    case Sink::kClosed:
      return -1;
  }
  return -1;
}

// Only async-signal-safe calls from here on: the child of a fork.
void Connect(int from, int to) {
  // No descriptor: the child's one is closed, so its writes fail with EBADF.
  if (from < 0) {
    close(to);
  } else if (from == to) {
    fcntl(to, F_SETFD, 0);
  } else {
    dup2(from, to);
  }
}

}  // namespace

Command Args(std::string program, std::vector<std::string> args) {
  Command c;
  c.argv.push_back(program);
  c.argv.insert(c.argv.end(), args.begin(), args.end());
  c.program = std::move(program);
  return c;
}

std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    // An empty PATH entry, from a leading, doubled or trailing colon, means the current directory;
    // "/bin:" tries /bin, then ".", because the loop runs while at <= size.
    const std::string dir = end == at ? "." : dirs.substr(at, end - at);
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return "";
}

Process::Process(const Command& command)
    : name_(command.program),
      out_sink_(command.out),
      err_sink_(command.err),
      out_file_(command.out_file),
      err_file_(command.err_file),
      limit_(command.limit) {
  const std::string path = FindProgram(command.program);
  if (path.empty()) {
    ADD_FAILURE() << "cannot find " << command.program;
    return;
  }
  // argv and envp point into these locals, which stay alive because Start runs the child body
  // before this constructor returns.
  std::vector<std::string> args = command.argv;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::size_t eq = entry.find('=');
    // A later entry with the same name wins; an entry without '=' gets an empty value.
    vars[entry.substr(0, eq)] =
        eq == std::string::npos ? "" : entry.substr(eq + 1);
  }
  for (const auto& [name, value] : command.env) {
    // A value sets or replaces the variable; no value removes it.
    if (value) {
      vars[name] = *value;
    } else {
      vars.erase(name);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : vars) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);

  sigset_t blocked;
  sigemptyset(&blocked);
  for (int s : command.blocked) sigaddset(&blocked, s);
  const std::vector<int> ignored = command.ignored;
  const std::vector<int> pending = command.pending;
  const auto limits = command.limits;
  const std::string dir = command.dir;

  Start(
      [&] {
        // A failed chdir is reported as a failed start.
        if (!dir.empty() && chdir(dir.c_str()) != 0) return;
        // Handlers and ignores inherited from the test process are dropped first. The listed
        // signals are then ignored, the mask is set, and the pending ones are raised after it, so
        // a blocked one stays pending across exec.
        for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
        for (int s : ignored) signal(s, SIG_IGN);
        sigprocmask(SIG_SETMASK, &blocked, nullptr);
        for (int s : pending) raise(s);
        for (const auto& [resource, limit] : limits) {
          setrlimit(resource, &limit);
        }
        // Returns only on failure, leaving errno for Start to send back.
        execve(path.c_str(), argv.data(), envp.data());
      },
      true);
}

const char* Name(Fork how) {
  switch (how) {
    case Fork::kFork:
      return "fork";
    case Fork::kUnderscoreFork:
      return "_Fork";
    case Fork::kRawClone:
      return "clone(SIGCHLD)";
  }
  return "?";
}

namespace {

// Each call returns 0 in the child, the child's pid in the parent, or -1 with errno set.
pid_t MakeChild(Fork how) {
  switch (how) {
    case Fork::kFork:
      return fork();
    case Fork::kUnderscoreFork:
      return _Fork();
    case Fork::kRawClone:
      // No new stack: the child goes on on its copy of the caller's, as
      // after fork. s390 takes the stack before the flags.
#if defined(__s390__)
      return static_cast<pid_t>(syscall(SYS_clone, 0, SIGCHLD, 0, 0, 0));
#else
      return static_cast<pid_t>(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
#endif
  }
  errno = EINVAL;
  return -1;
}

}  // namespace

Process::Process(const std::function<int()>& body,
                 std::chrono::milliseconds limit, Fork how)
    : name_("forked test code"),
      out_sink_(Sink::kCapture),
      err_sink_(Sink::kCapture),
      limit_(limit) {
  Start(
      [&] {
        // The body's result is the exit status; _exit keeps the copied test process from running
        // its exit handlers and static destructors.
        const int status = body();
        _exit(status);
      },
      false, how);
}

void Process::Start(const std::function<void()>& child, bool execs, Fork how) {
  // One deadline from the start bounds Pump, ReadErrUntil and Wait together.
  deadline_ = Clock::now() + limit_;
  const int out = OpenSink(out_sink_, out_file_, &out_);
  const int err = OpenSink(err_sink_, err_file_, &err_);
  // Carries the errno of a failed exec; closed by a successful one. Code
  // that runs without exec would hold it open until it ends.
  int report[2] = {-1, -1};
  // Only for a program: a function that never execs would hold the write end open, and the read
  // below would wait until it ended.
  const bool reporting = execs && pipe2(report, O_CLOEXEC) == 0;
  // Standard input is /dev/null, so the child never reads the test's.
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);

  pid_ = MakeChild(how);
  if (pid_ == 0) {
    Connect(in, 0);
    Connect(out, 1);
    Connect(err, 2);
    child();
    // errno is read at once, from the failed chdir or execve.
    const int e = errno;
    if (reporting) (void)!write(report[1], &e, sizeof e);
    _exit(127);
  }
  // Closing the parent's report[1] lets the read below see end of file once a successful exec
  // closes the child's copy.
  for (int fd : {in, out, err, report[1]}) {
    if (fd >= 0) close(fd);
  }
  if (pid_ < 0) {
    ADD_FAILURE() << "cannot fork for " << name_ << ": "
                  << std::strerror(errno);
    Abandon();
  } else if (reporting) {
    int e = 0;
    // Zero bytes mean the exec succeeded; four bytes carry its errno.
    if (read(report[0], &e, sizeof e) == sizeof e) {
      ADD_FAILURE() << "cannot start " << name_ << ": " << std::strerror(e);
    }
  }
  if (report[0] >= 0) close(report[0]);
}

Process::~Process() {
  // An unreaped child is killed and waited for, so none is left behind.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    Reap(0);
  }
  Abandon();
}

void Process::Abandon() {
  for (int* fd : {&out_, &err_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

bool Process::Pump(const std::function<bool()>& done) {
  while (!done()) {
    pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    // Both pipes closed returns true even though done may not hold; ReadErrUntil checks done
    // again.
    if (out_ < 0 && err_ < 0) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - Clock::now());
    if (left.count() <= 0) return false;
    // duration_cast truncates, so the extra millisecond keeps poll from waking just before the
    // deadline and looping.
    const int ready = poll(p, 2, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno != EINTR) return false;
    std::string* text[2] = {&result_.out, &result_.err};
    int* fds[2] = {&out_, &err_};
    for (int i = 0; i < 2; ++i) {
      // POLLHUP also sets revents, so the read sees end of file and the pipe is closed.
      if (*fds[i] < 0 || p[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = read(*fds[i], buf, sizeof buf);
      if (n > 0) {
        text[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(*fds[i]);
        *fds[i] = -1;
      }
    }
  }
  return true;
}

bool Process::ReadErrUntil(
    const std::function<bool(const std::string&)>& done) {
  // Stopping when both pipes close separates a child that ended without writing from a slow one.
  if (!Pump([&] { return done(result_.err) || (out_ < 0 && err_ < 0); })) {
    ADD_FAILURE() << name_ << " had not written what was awaited after "
                  << limit_.count() << " ms; standard error: "
                  << ::testing::PrintToString(result_.err);
    return false;
  }
  if (!done(result_.err)) {
    ADD_FAILURE() << name_ << " closed its output before writing what was "
                  << "awaited; standard error: "
                  << ::testing::PrintToString(result_.err);
    return false;
  }
  return true;
}

bool Process::Reap(int flags) {
  int ws = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &ws, flags);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  reaped_ = true;
  // got may be -1, such as with ECHILD; the child still counts as reaped, and status and signal
  // stay unset.
  if (got == pid_) {
    if (WIFEXITED(ws)) result_.status = WEXITSTATUS(ws);
    if (WIFSIGNALED(ws)) result_.signal = WTERMSIG(ws);
  }
  return true;
}

// A child found to have ended is reaped here as a side effect.
bool Process::Running() { return pid_ > 0 && !reaped_ && !Reap(WNOHANG); }

void Process::Kill(int signal) {
  if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

Result Process::Wait() {
  if (pid_ <= 0) return result_;
  // Draining both pipes first lets a child blocked on a full pipe finish; then waitpid is polled
  // every 2 ms.
  bool in_time = Pump([] { return false; });
  while (in_time && !reaped_ && !Reap(WNOHANG)) {
    if (Clock::now() >= deadline_) {
      in_time = false;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  if (!reaped_) {
    kill(pid_, SIGKILL);
    Reap(0);  // bounded: nothing outlives SIGKILL for long
    result_.timed_out = true;
    ADD_FAILURE() << name_ << " was killed after running for " << limit_.count()
                  << " ms; standard error: "
                  << ::testing::PrintToString(result_.err);
  }
  Abandon();
  return result_;
}

// The temporary Process is destroyed after Wait has reaped the child and closed the pipes.
Result Run(const Command& command) { return Process(command).Wait(); }

std::unique_ptr<Process> WriteToFifo(const std::string& path,
                                     const std::string& content) {
  // The child opens the FIFO, which blocks until a reader comes, so the caller does not block. The
  // captured references hold because the body runs in the child's copy, made during make_unique.
  return std::make_unique<Process>(
      [&] {
        std::ofstream(path, std::ios::binary) << content;
        return 0;
      },
      std::chrono::seconds(20));
}

}  // namespace harness
