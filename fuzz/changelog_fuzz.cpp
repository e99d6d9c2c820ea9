// Compares Changelog::Version on arbitrary bytes with a plain scan for the
// same rule: the first "## [" whose line, up to the next line feed, has a
// later "]"; the version runs to that line's last "]".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "changelog/changelog_scan_testing.hpp"
#include "fuzz/fail.hpp"
#include "pronix/changelog.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string version;
  const imprex::Error err = imprex::NewChangelog(text).Version(&version);
  const std::optional<std::string_view> want =
      imprex::internal::ScanForVersion(text);
  if (want) {
    if (!err.ok()) Fail("error where a version stands", err.message());
    if (version != *want) Fail("another version", version);
  } else {
    if (err.ok() ||
        err.message() != "No version found, missing \"## [VERSION]\" line") {
      Fail("not the missing-version error", err.message());
    }
    if (!version.empty()) Fail("a version with the error", version);
  }
  return 0;
}
