#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/write.hpp"
#include "imprex/build_unit.hpp"
#include "imprex/internal.hpp"
#include "pronix/flag.hpp"
#include "pronix/imprex.hpp"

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

// Null until Use is first called, when it stands for the empty record: so
// the empty record is current from the first instruction of the process,
// before any start-up code runs, and a build unit's Use always replaces it.
constinit Imprex* sp = nullptr;

const Imprex& current() { return sp != nullptr ? *sp : emptyRecord(); }

// Whose build unit installed the current record: none yet, a library's,
// or the program's own.
enum class Installer { kNone, kLibrary, kProgram };
constinit Installer installer = Installer::kNone;

void defaultExit(int status) { std::exit(status); }

constinit internal::ExitFunction exit = &defaultExit;
constinit int output = STDOUT_FILENO;

// Unbuffered, so the text is out before the exit hook ends the process.
// What the program printed through stdio before goes out first, so that
// the text lands where the program's own output puts it. A reader that
// has gone raises SIGPIPE, which ends the process as a closed pipe
// should; any other failure loses the text.
void writeOut(std::string_view text) {
  std::fflush(stdout);
  static_cast<void>(pronix::base::WriteAll(output, text));
}

// The package's start-up prepares the template in build_unit.cpp. A static
// link takes a unit from the library only for what the program refers to,
// and every program of the package refers to this one, for Use: naming
// the start-up here brings the template's unit, and its start-up, along.
using Step = void (*)();
[[gnu::used]] constinit const Step startUp = &internal::StartUp;

}  // namespace

void Use(Imprex& s) {
  sp = &s;
  installer = Installer::kProgram;
}

void InitFlags() {
  internal::AddVersionFlags(pronix::flag::CommandLine(), &Show, &Verbose);
}

void Print() { writeOut(current().ChangelogVersion); }

void PrintDetails() {
  writeOut(current().ChangelogVersion + "-" + current().Revision);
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

void AddVersionFlags(pronix::flag::FlagSet& set, bool* show, bool* verbose) {
  set.Bool(show, "v", "Print version and exit");
  set.Bool(verbose, "vv", "Print version with details and exit");
}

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

void UseLibraryRecord(Imprex& s) {
  if (installer != Installer::kNone) return;
  sp = &s;
  installer = Installer::kLibrary;
}

void ForgetRecordForTesting() {
  sp = nullptr;
  installer = Installer::kNone;
}

void CallExit(int status) { exit(status); }

}  // namespace internal
}  // namespace imprex
