// The current build record and the -v and -vv options that print it.
#pragma once

#include "imprex/imprex.hpp"

namespace imprex {

// Values of -v and -vv.
extern constinit bool Show;
extern constinit bool Verbose;

// Makes s the current record. The record is referred to, not copied, so it
// must live as long as the process; later changes to it show in the output.
void Use(Imprex& s);

// Registers -v and -vv on the process-wide option set.
void InitFlags();

// Writes the current record's version to standard output, no line break.
void Print();

// Writes "VERSION-REVISION" of the current record to standard output, no
// line break.
void PrintDetails();

// After the parse: with -v prints the version and exits 0; then, also when
// the exit hook returned, with -vv prints the details and exits 0.
// Returns when neither is set or the hook returns.
void AsFlagged();

namespace internal {

// Replaces the exit hook (std::exit by default) and returns the old one.
using ExitFunction = void (*)(int status);
ExitFunction SetExitForTesting(ExitFunction exit);

// Replaces the file descriptor that Print and PrintDetails write to (1 by
// default) and returns the old one.
int SetOutputForTesting(int fd);

// The current record.
const Imprex& Current();

}  // namespace internal
}  // namespace imprex
