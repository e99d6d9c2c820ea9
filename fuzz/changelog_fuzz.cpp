// Changelog::Version on arbitrary bytes: the input as it is, whose version
// must stand in it as "## [" VERSION "]" or be the missing-version error;
// and a changelog made from the input around a version line, whose version
// is known by how it was made.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "changelog/known_version_testing.hpp"
#include "fuzz/fail.hpp"
#include "pronix/changelog.hpp"

namespace {

constexpr std::string_view kNoVersion =
    "No version found, missing \"## [VERSION]\" line";

// The version of text, failing unless the error is the missing-version
// one with an empty version.
std::string VersionOf(std::string_view text, bool* found) {
  std::string version;
  const imprex::Error err = imprex::NewChangelog(text).Version(&version);
  *found = err.ok();
  if (!err.ok() && err.message() != kNoVersion) {
    Fail("not the missing-version error", err.message());
  }
  if (!err.ok() && !version.empty()) Fail("a version with the error", version);
  return version;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  bool found = false;
  const std::string version = VersionOf(input, &found);
  if (found && (version.find('\n') != std::string::npos ||
                input.find("## [" + version + "]") == std::string_view::npos)) {
    Fail("a version that the text does not hold", version);
  }

  FuzzedDataProvider pieces(data, size);
  const std::string before = pieces.ConsumeRandomLengthString();
  const std::string known_version = pieces.ConsumeRandomLengthString();
  const std::string after = pieces.ConsumeRandomLengthString();
  const std::string rest = pieces.ConsumeRemainingBytesAsString();
  const imprex::internal::KnownVersion known =
      imprex::internal::WithVersion(before, known_version, after, rest);
  if (VersionOf(known.text, &found) != known.version || !found) {
    Fail("another version than the line's", known.text);
  }
  VersionOf(imprex::internal::WithoutVersion(before + rest), &found);
  if (found) Fail("a version where no line has one", before + rest);
  return 0;
}
