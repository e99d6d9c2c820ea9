// Reading a project's version out of the text of its changelog.
#pragma once

#include <string>
#include <string_view>

#include "imprex/error.hpp"

namespace imprex {

struct VersionResult {
  std::string version;  // empty when err is set
  Error err;
};

// A changelog's whole text. It refers to the bytes it was made from, which
// must outlive it; it never changes them.
class Changelog {
 public:
  // Returns the text between "## [" and the last "]" on the same line, for
  // the first "## [" that has one; otherwise an empty version and the error
  // `No version found, missing "## [VERSION]" line`.
  [[nodiscard]] VersionResult Version() const;

 private:
  friend Changelog NewChangelog(std::string_view content);
  explicit Changelog(std::string_view c) : content(c) {}

  std::string_view content;
};

// Returns a Changelog of content, without copying it.
Changelog NewChangelog(std::string_view content);

}  // namespace imprex
