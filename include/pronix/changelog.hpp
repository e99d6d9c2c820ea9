// The changelog reader: the version that a changelog states, as the build
// stamps it into a program's record. Provided by the target
// pronix::changelog, the one pronix library that links RE2.
#pragma once

// First, so that below C++20 this header gives one line that says so and
// nothing else: <pronix/export.hpp> says it, and the rest is read only at
// C++20.
#include "pronix/export.hpp"
#if __cplusplus >= 202002L

#include <string>
#include <string_view>

#include "pronix/base.hpp"
#include "pronix/imprex.hpp"

namespace imprex {

// A changelog's whole text. It refers to the bytes it was made from, which
// must outlive it; it never changes them.
class Changelog {
 public:
  // Sets *version to the text between "## [" and the last "]" on the same
  // line, for the first "## [" that has one. Otherwise sets it to "" and
  // fails with `No version found, missing "## [VERSION]" line`.
  PRONIX_API Error Version(std::string* version) const;

 private:
  friend Changelog NewChangelog(std::string_view content);
  explicit Changelog(std::string_view content) : content_(content) {}

  std::string_view content_;
};

// Returns a Changelog of content, without copying it.
PRONIX_API Changelog NewChangelog(std::string_view content);

// Reads the whole file and sets record.ChangelogVersion to the version its
// text states (see Changelog::Version). Fails with "open FILE: ..." or
// "read FILE: ..." and the system's description if the file cannot be
// read ("read FILE: file too large" for a size no string can hold),
// leaving the record as it was; without a version line sets
// ChangelogVersion to "" and returns Version's error. A file larger than
// memory throws std::bad_alloc. The record need not be the current one;
// if it is, -v and -vv print the new version.
//
// An operation on a record, but a free function rather than a member of
// Imprex: so that it is declared here, in the header of the library that
// defines it, and a program that only prints its record links no RE2.
PRONIX_API Error ParseChangelog(Imprex& record, std::string_view file);

}  // namespace imprex

#endif  // __cplusplus >= 202002L
