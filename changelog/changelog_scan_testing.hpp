// For tests only: the changelog's version rule written as a plain scan, to
// check Changelog::Version against.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

namespace imprex::internal {

// The first "## [" whose line, up to the next line feed, has a later "]";
// the version runs from after the "[" to that line's last "]". Nullopt
// when no line has one.
inline std::optional<std::string_view> ScanForVersion(std::string_view text) {
  for (std::size_t at = text.find("## ["); at != std::string_view::npos;
       at = text.find("## [", at + 1)) {
    const std::size_t start = at + 4;
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    if (const std::size_t close = line.rfind(']');
        close != std::string_view::npos) {
      return line.substr(0, close);
    }
  }
  return std::nullopt;
}

}  // namespace imprex::internal
