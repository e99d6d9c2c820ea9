#include "imprex/changelog.hpp"

#include <re2/re2.h>

#include <new>

#include "flag/quote.hpp"

namespace imprex {

Changelog NewChangelog(std::string_view content) { return Changelog(content); }

VersionResult Changelog::Version() const {
  try {
    // Latin-1, so that the dot matches any single byte but the line feed:
    // in RE2's UTF-8 mode it would not match a byte that is not valid
    // UTF-8, and such a byte would cut a version line short. The pattern
    // is ASCII, so on valid UTF-8 both modes find the same match.
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_log_errors(false);
    const RE2 pattern(R"(## \[(.*)\])", options);
    if (!pattern.ok()) return {"", pattern.error()};

    re2::StringPiece group;
    if (!RE2::PartialMatch(re2::StringPiece(content.data(), content.size()),
                           pattern, &group)) {
      return {"", "No version found, missing " + flag::Quote("## [VERSION]") +
                      " line"};
    }
    return {std::string(group.data(), group.size()), std::nullopt};
  } catch (const std::bad_alloc&) {
    // A version as long as a huge changelog's only line may not fit twice.
    return {"", "cannot allocate memory for the version"};
  }
}

}  // namespace imprex
