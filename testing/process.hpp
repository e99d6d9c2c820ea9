// Runs a program, or a function, as a child process and collects the exact
// bytes it writes and how it ended. Every wait is bounded: a child still
// running at its time limit is killed, and the test fails saying so.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

// How one of the child's output streams is connected.
enum class Sink {
  kCapture,     // a pipe that the test reads
  kClosed,      // the descriptor is closed
  kBrokenPipe,  // a pipe whose reader is gone before the child starts
  kFull,        // /dev/full: every write fails with ENOSPC
  kNull,        // /dev/null
  kFile,        // the file named by out_file or err_file, made empty
};

struct Command {
  std::string program;  // a path, or a name looked up in PATH
  // The whole argument vector, argv[0] included; it may be empty.
  std::vector<std::string> argv;
  // Variables set (with a value) or removed (nullopt) in the environment
  // that the child inherits.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  Sink out = Sink::kCapture;
  Sink err = Sink::kCapture;
  std::vector<int> ignored;  // signals ignored when the child starts
  std::vector<int> blocked;  // signals blocked when the child starts
  std::vector<int> pending;  // raised, while blocked, just before exec
  // Resource limits (RLIMIT_*) set just before exec.
  std::vector<std::pair<int, rlimit>> limits;
  std::string out_file, err_file;  // for Sink::kFile
  // The child's working directory; "" keeps the test's own.
  std::string dir;
  // From the start to the end of the last wait. Standard input is
  // /dev/null, and every other signal has its default action.
  std::chrono::milliseconds limit{20000};
};

// The command that runs program with args, argv[0] being program.
Command Args(std::string program, std::vector<std::string> args = {});

struct Result {
  std::string out, err;    // what the child wrote to a captured stream
  int status = -1;         // exit status, -1 when a signal ended the child
  int signal = 0;          // the signal that ended it, 0 when it exited
  bool timed_out = false;  // killed at its time limit
};

// How a function's child is made: by fork, which runs the pthread_atfork
// handlers; by _Fork, which skips them; or by the raw clone system call
// with SIGCHLD, of which the C library sees nothing.
enum class Fork { kFork, kUnderscoreFork, kRawClone };

// The call that makes such a child, as a test names it.
const char* Name(Fork how);

// A child that has been started. Dropping it kills and reaps a child that
// is still running, so a failed assertion leaves nothing behind.
class Process {
 public:
  explicit Process(const Command& command);
  // Runs body in a forked copy of the test process, made as `how` says,
  // its return value the exit status, with standard output and error
  // captured.
  Process(const std::function<int()>& body, std::chrono::milliseconds limit,
          Fork how = Fork::kFork);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }

  // Reads both streams until done(standard error so far) holds. False, and
  // a test failure, when the streams close first or the time limit passes.
  bool ReadErrUntil(const std::function<bool(const std::string&)>& done);

  // Standard error as read so far.
  const std::string& err() const { return result_.err; }

  // Whether the child has not ended yet.
  bool Running();

  void Kill(int signal);

  // Reads both streams to their end and reaps the child.
  Result Wait();

 private:
  void Start(const std::function<void()>& child, bool execs,
             Fork how = Fork::kFork);
  // Reads what is ready until done() holds, both streams are closed, or
  // the deadline passes; false on the deadline.
  bool Pump(const std::function<bool()>& done);
  bool Reap(int flags);
  void Abandon();

  std::string name_;
  Sink out_sink_, err_sink_;
  std::string out_file_, err_file_;
  std::chrono::milliseconds limit_;
  std::chrono::steady_clock::time_point deadline_;
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;  // read ends of captured streams, or -1
  bool reaped_ = false;
  Result result_;
};

// Starts the command and waits for it.
Result Run(const Command& command);

// A child that writes content into the FIFO at path, which waits until
// something opens the FIFO to read it; it is killed at its time limit of
// 20 seconds.
std::unique_ptr<Process> WriteToFifo(const std::string& path,
                                     const std::string& content);

// The path that PATH gives for name, or "" when there is none.
std::string FindProgram(const std::string& name);

}  // namespace harness
