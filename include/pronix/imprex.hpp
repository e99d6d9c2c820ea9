// Build information: the record of which package, source revision and
// version a program was built from, and the -v and -vv options that print
// it. Provided by the target pronix::imprex; the changelog reader that
// fills a record's version is <pronix/changelog.hpp>.
//
// A program gets its record from a build unit that the CMake function
// imprex_add_build_unit generates; its start-up code hands the record to
// Use before main runs. The program then calls, in this order:
//   pronix::flag::CommandLine().SetName(argv[0]);
//   imprex::InitFlags();
//   static_cast<void>(pronix::flag::CommandLine().Parse(args));
//   imprex::AsFlagged();
#pragma once

// First, so that below C++20 this header gives one line that says so and
// nothing else: <pronix/export.hpp> says it, and the rest is read only at
// C++20.
#include "pronix/export.hpp"
#if __cplusplus >= 202002L

#include <string>
#include <string_view>

#include "pronix/base.hpp"

namespace imprex {

using pronix::base::Error;

struct Imprex {
  std::string Package;           // the package the build unit belongs to
  std::string Revision;          // abbreviated source revision
  std::string ChangelogVersion;  // the version the changelog states
};

// Values of -v and -vv.
PRONIX_API extern constinit bool Show;
PRONIX_API extern constinit bool Verbose;

// Makes s the current record. The record is referred to, not copied, so it
// must live as long as the process; later changes to it show in the output.
// Until a build unit calls it, the current record is empty.
//
// A program may hold several build units: its own and those of libraries
// that it links, which imprex_add_build_unit compiles with
// IMPREX_LIBRARY_UNIT defined. Their calls of Use then name
// library_unit::Use, which makes the library's record current only while
// the record is still the empty one. So a program's own record, installed
// by this Use, wins over every library's, whichever starts first; a program
// without a record of its own keeps the record of the library whose unit
// starts first: that of a shared library's own unit, before the program's
// objects, and else the first on the program's link line.
#ifndef IMPREX_LIBRARY_UNIT
PRONIX_API void Use(Imprex& s);
#else
inline namespace library_unit {
PRONIX_API void Use(Imprex& s);
}  // namespace library_unit
#endif

// Registers -v and -vv on the process-wide option set.
PRONIX_API void InitFlags();

// Writes the current record's version to standard output, no line break.
// It first flushes stdout's stdio buffer, so that the version follows what
// the program printed before; the version itself bypasses the buffer and
// is out when the call returns.
PRONIX_API void Print();

// Writes "VERSION-REVISION" of the current record to standard output, no
// line break; flushes stdout first, as Print does.
PRONIX_API void PrintDetails();

// After the parse: with -v prints the version and exits 0; then, also when
// the exit hook returned, with -vv prints the details and exits 0.
// Returns when neither is set or the hook returns.
PRONIX_API void AsFlagged();

}  // namespace imprex

#endif  // __cplusplus >= 202002L
