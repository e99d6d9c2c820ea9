// imprex::ParseChangelog and imprex::Changelog, the changelog reader: the
// version that a changelog states, as a build stamps it into a program's
// record. Provided by the target pronix::changelog, the one pronix library
// that links RE2.
//
//   imprex::Imprex record;
//   if (const pronix::base::Error err =
//           imprex::ParseChangelog(record, "CHANGELOG.md");
//       !err.ok()) {
//     std::fprintf(stderr, "%s\n", err.message().c_str());
//   }
//   // With a line "## [0.1.0] - 2026-12-17": record.ChangelogVersion is
//   // "0.1.0".
//
// The version is the text between "## [" and the last "]" of its line,
// for the first "## [" that a "]" follows on the same line, wherever on
// the line it stands. The errors' messages are in doc/library.md.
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

// A changelog's whole text. It refers to the bytes that it was made from,
// which must outlive it, and never changes them.
class Changelog {
 public:
  // Sets *version to the version that the text states. Without a version
  // line, sets it to "" and fails.
  PRONIX_API Error Version(std::string* version) const;

 private:
  friend Changelog NewChangelog(std::string_view content);
  explicit Changelog(std::string_view content) : content_(content) {}

  std::string_view content_;
};

// The Changelog of content, without a copy.
PRONIX_API Changelog NewChangelog(std::string_view content);

// Reads the whole file and sets record.ChangelogVersion to the version
// that its text states. The record need not be the current one; if it is,
// -v and -vv print the new version. Fails, leaving the record as it was,
// where the file cannot be opened or read, with the system's reason, also
// for a size that no string holds; without a version line, sets
// ChangelogVersion to "" and returns Version's error. A file larger than
// memory throws std::bad_alloc.
//
// A free function rather than a member of Imprex, so that it is declared
// in the header of the library that defines it, and a program that only
// prints its record links no RE2.
PRONIX_API Error ParseChangelog(Imprex& record, std::string_view file);

}  // namespace imprex

#endif  // __cplusplus >= 202002L
