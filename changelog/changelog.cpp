#include "pronix/changelog.hpp"

#include <re2/re2.h>

#include <string>

namespace imprex {

Changelog NewChangelog(std::string_view content) { return Changelog(content); }

Error Changelog::Version(std::string* version) const {
  version->clear();
  // Latin-1, so that the dot matches any single byte but the line feed:
  // in RE2's UTF-8 mode it would not match a byte that is not valid
  // UTF-8, and such a byte would cut a version line short. The pattern
  // is ASCII, so on valid UTF-8 both modes find the same match.
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  options.set_log_errors(false);
  const RE2 pattern(R"(## \[(.*)\])", options);
  if (!pattern.ok()) return Error(pattern.error());

  re2::StringPiece group;
  if (!RE2::PartialMatch(re2::StringPiece(content_.data(), content_.size()),
                         pattern, &group)) {
    return Error(R"(No version found, missing "## [VERSION]" line)");
  }
  version->assign(group.data(), group.size());
  return {};
}

}  // namespace imprex
