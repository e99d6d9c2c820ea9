// The build record's options and printing: what the package's own code
// and the tests reach besides the public interface.
#pragma once

#include "pronix/flag.hpp"
#include "pronix/imprex.hpp"

namespace imprex::internal {

// Replaces the exit hook (std::exit by default) and returns the old one.
using ExitFunction = void (*)(int status);
ExitFunction SetExitForTesting(ExitFunction exit);

// Ends the process through the exit hook, with status.
void CallExit(int status);

// Replaces the file descriptor that Print and PrintDetails write to (1 by
// default) and returns the old one.
int SetOutputForTesting(int fd);

// Registers -v and -vv on set, bound to show and verbose: what InitFlags
// does on the process-wide set with Show and Verbose.
void AddVersionFlags(pronix::flag::FlagSet& set, bool* show, bool* verbose);

// The current record.
const Imprex& Current();

// What a library's build unit calls for Use: makes s the current record
// unless a build unit has installed one already.
void UseLibraryRecord(Imprex& s);

// Makes the empty record current again, as no build unit had installed
// one.
void ForgetRecordForTesting();

}  // namespace imprex::internal
