// For tests: changelogs made of any bytes whose version is known by how
// they were made, where a check that looked for it would state the rule
// again.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace imprex::internal {

// A changelog and the version that it states.
struct KnownVersion {
  std::string text;
  std::string version;
};

// Lines whose "## [" are no version line: before, with every "]" taken
// out, ended by a line feed.
inline std::string WithoutVersion(std::string_view before) {
  std::string text(before);
  std::erase(text, ']');
  return text + '\n';
}

// WithoutVersion(before), then the line "## [" version "]" after, then
// rest, whatever it holds: version has its line feeds taken out, and
// after its line feeds and "]", so that the bracket after version is the
// last of its line.
inline KnownVersion WithVersion(std::string_view before,
                                std::string_view version,
                                std::string_view after, std::string_view rest) {
  KnownVersion known{WithoutVersion(before), std::string(version)};
  std::erase(known.version, '\n');
  std::string line_end(after);
  std::erase_if(line_end, [](char c) { return c == '\n' || c == ']'; });
  known.text += "## [" + known.version + "]" + line_end;
  if (!rest.empty()) known.text += "\n" + std::string(rest);
  return known;
}

}  // namespace imprex::internal
