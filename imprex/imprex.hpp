// The build record: which package, source revision and version a program
// was built from.
#pragma once

#include <string>
#include <string_view>

#include "imprex/error.hpp"

namespace imprex {

class Template;

struct Imprex {
  std::string Package;           // the package the build unit belongs to
  std::string Revision;          // abbreviated source revision
  std::string ChangelogVersion;  // the version the changelog states

  // Reads the whole file and sets ChangelogVersion to the version its text
  // states. Returns "open FILE: ..." or "read FILE: ..." with the system's
  // description if the file cannot be read, leaving the record as it was;
  // without a version line sets ChangelogVersion to "" and returns that
  // error.
  [[nodiscard]] Error ParseChangelog(std::string_view file);
};

namespace internal {

// The package's second start-up step: prepares the template of build units
// ("main"). Returns the template engine's error if the fixed text does not
// parse.
[[nodiscard]] Error PrepareUnitSource();

// The template that PrepareUnitSource prepared; null before that.
const Template* UnitSource();

// Runs the package's start-up: makes the empty record current, then
// prepares the template. Defined beside Use, in the unit that every program
// of the package links.
void StartUp();

}  // namespace internal
}  // namespace imprex
