/*
 * Reads a changelog file whole and stores its first stated version in the record, returning the
 * read's error or the search's.
 */
#include <string>
#include <string_view>
#include <utility>

#include "base/read_file.hpp"
#include "pronix/changelog.hpp"

namespace imprex {

Error ParseChangelog(Imprex& record, std::string_view file) {
  std::string content;
  // A failed read returns here, before the record is touched, so it keeps the version it held.
  if (Error err = pronix::base::ReadFile(file, &content); !err.ok()) {
    return err;
  }
  std::string version;
  Error err = NewChangelog(content).Version(&version);
  // Assigned even on failure: Version clears the string first, so a file without a version line
  // leaves the record's version empty.
  record.ChangelogVersion = std::move(version);
  return err;
}

}  // namespace imprex
