// imprex, a program's build record: the package, source revision and
// version that it was built from, and the -v and -vv options that print
// them. Provided by the target pronix::imprex; the changelog reader that
// fills a record's version is <pronix/changelog.hpp>.
//
// The CMake function imprex_add_build_unit (or imprex-gen) writes a build
// unit whose start-up code hands the program's record to Use before main
// runs. main then registers the options, parses and acts on them:
//
//   pronix::flag::CommandLine().SetName(argv[0]);
//   imprex::InitFlags();
//   // Exits with status 2 on a bad command line, so returns only success.
//   static_cast<void>(pronix::flag::CommandLine().Parse(args));
//   imprex::AsFlagged();  // with -v or -vv: prints, exits with status 0
//
// With the record {"main", "1a2b3c4", "0.1.0"}, -v prints "0.1.0" and -vv
// "0.1.0-1a2b3c4", with no line break.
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

// A build record. Any field may be empty.
struct Imprex {
  std::string Package;           // the package the build unit belongs to
  std::string Revision;          // abbreviated source revision
  std::string ChangelogVersion;  // the version the changelog states
};

// The values of -v and -vv, false until the parse sets them.
PRONIX_API extern constinit bool Show;
PRONIX_API extern constinit bool Verbose;

// Use makes s the current record, the one that -v and -vv print. The
// record is referred to, not copied, so it must live as long as the
// process, and later changes to it show in what they print. Until a build
// unit calls it, the current record is empty.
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

// Registers -v and -vv on the process-wide option set,
// pronix::flag::CommandLine(), before the parse.
PRONIX_API void InitFlags();

// Writes the current record's ChangelogVersion to standard output, with no
// line break. It first flushes stdout's stdio buffer, so that the version
// follows what the program printed before; the version itself bypasses
// the buffer and is out when the call returns.
PRONIX_API void Print();

// Writes "VERSION-REVISION" of the current record to standard output, with
// no line break; flushes stdout first, as Print does.
PRONIX_API void PrintDetails();

// Acts on the parsed -v and -vv: with -v, Print and exit with status 0;
// then, also when the exit hook returned, with -vv, PrintDetails and exit
// with status 0. Returns when neither is set, or when the hook returns.
PRONIX_API void AsFlagged();

}  // namespace imprex

#endif  // __cplusplus >= 202002L
