// Compares Changelog::Version on arbitrary bytes with a plain scan for the
// same rule: the first "## [" whose line, up to the next line feed, has a
// later "]"; the version runs to that line's last "]".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "imprex/changelog.hpp"
#include "imprex/changelog_scan_testing.hpp"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "changelog_fuzz: %s: [%.*s]\n", what,
               static_cast<int>(detail.size()), detail.data());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const imprex::VersionResult got = imprex::NewChangelog(text).Version();
  const std::optional<std::string_view> want =
      imprex::internal::ScanForVersion(text);
  if (want) {
    if (got.err) Fail("error where a version stands", *got.err);
    if (got.version != *want) Fail("another version", got.version);
  } else {
    if (got.err != "No version found, missing \"## [VERSION]\" line") {
      Fail("not the missing-version error", got.err.value_or("(none)"));
    }
    if (!got.version.empty()) Fail("a version with the error", got.version);
  }
  return 0;
}
