// Build information: the record of which package, source revision and
// version a program was built from, the -v and -vv options that print it,
// and the changelog reader that finds the version.
//
// A program gets its record from a build unit that the CMake function
// imprex_add_build_unit generates; its start-up code hands the record to
// Use before main runs. The program then calls, in this order:
//   flag::CommandLine().SetName(argv[0]);
//   imprex::InitFlags();
//   flag::CommandLine().Parse(args);
//   imprex::AsFlagged();
#pragma once

#include <string>
#include <string_view>

#include <pronix/flag.hpp>

namespace imprex {

using flag::Error;

struct Imprex {
  std::string Package;           // the package the build unit belongs to
  std::string Revision;          // abbreviated source revision
  std::string ChangelogVersion;  // the version the changelog states

  // Reads the whole file and sets ChangelogVersion to the version its text
  // states (see Changelog::Version). Fails with "open FILE: ..." or "read
  // FILE: ..." and the system's description if the file cannot be read,
  // leaving the record as it was; without a version line sets
  // ChangelogVersion to "" and returns Version's error. Defined in
  // pronix::changelog, the one library that needs RE2.
  [[nodiscard]] Error ParseChangelog(std::string_view file);
};

// Values of -v and -vv.
extern constinit bool Show;
extern constinit bool Verbose;

// Makes s the current record. The record is referred to, not copied, so it
// must live as long as the process; later changes to it show in the output.
// Until a build unit calls it, the current record is empty.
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

// A changelog's whole text. It refers to the bytes it was made from, which
// must outlive it; it never changes them. Defined in pronix::changelog.
class Changelog {
 public:
  // Sets *version to the text between "## [" and the last "]" on the same
  // line, for the first "## [" that has one. Otherwise sets it to "" and
  // fails with `No version found, missing "## [VERSION]" line`.
  [[nodiscard]] Error Version(std::string* version) const;

 private:
  friend Changelog NewChangelog(std::string_view content);
  explicit Changelog(std::string_view c) : content(c) {}

  std::string_view content;
};

// Returns a Changelog of content, without copying it.
Changelog NewChangelog(std::string_view content);

}  // namespace imprex
