#include "imprex/flags.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "flag/flag_set.hpp"

namespace imprex {

constinit bool Show = false;
constinit bool Verbose = false;

namespace {

// The record that is current until a build unit installs its own. It is
// made on first use, not as a constant (clang cannot constant-initialise
// libstdc++'s std::string), so it exists whichever start-up code asks
// first, and a build unit's Use always comes after it.
Imprex& emptyRecord() {
  static Imprex empty;
  return empty;
}

constinit Imprex* sp = nullptr;  // null stands for the empty record

const Imprex& current() { return sp != nullptr ? *sp : emptyRecord(); }

void defaultExit(int status) { std::exit(status); }

constinit internal::ExitFunction exit = &defaultExit;
constinit int output = STDOUT_FILENO;

// Unbuffered, so the text is out before the exit hook ends the process.
// Errors are ignored; a reader that has gone raises SIGPIPE, which ends
// the process as a closed pipe should.
void writeTo(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void write(std::string_view text) { writeTo(output, text); }

}  // namespace

void Use(Imprex& s) { sp = &s; }

void InitFlags() {
  flag::FlagSet& set = flag::CommandLine();
  set.Bool(&Show, "v", "Print version and exit");
  set.Bool(&Verbose, "vv", "Print version with details and exit");
}

void Print() { write(current().ChangelogVersion); }

void PrintDetails() {
  write(current().ChangelogVersion + "-" + current().Revision);
}

void AsFlagged() {
  if (Show) {
    Print();
    exit(0);
  }
  if (Verbose) {
    PrintDetails();
    exit(0);
  }
}

namespace internal {

ExitFunction SetExitForTesting(ExitFunction e) {
  ExitFunction previous = exit;
  exit = e;
  return previous;
}

int SetOutputForTesting(int fd) {
  const int previous = output;
  output = fd;
  return previous;
}

const Imprex& Current() { return current(); }

// The package's second start-up step. It lives in this unit, not beside
// the template in imprex.cpp, because every program of the package links
// this unit for Use, so a static link never leaves the step out. Priority
// 101 runs it before any other start-up routine of the program, and so
// before a build unit's routine of default priority.
[[gnu::constructor(101)]] void SecondStartUpStep() {
  if (const Error err = PrepareUnitSource()) {
    writeTo(STDERR_FILENO, *err + "\n");
    exit(1);
  }
}

}  // namespace internal
}  // namespace imprex
