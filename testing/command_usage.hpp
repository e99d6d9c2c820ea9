// What the command's usage text says about its five options, for the tests,
// the fuzzer and the benchmark that check or rebuild it.
#pragma once

#include <string>
#include <string_view>

namespace harness {

// The entries of the usage text, after its "Usage of NAME:" line.
inline constexpr std::string_view kCommandUsageEntries =
    "  -d int\n"
    "    \tnumber of digits after prefix (default 2)\n"
    "  -p int\n"
    "    \tnumber of letters starting the word (default 3)\n"
    "  -r\trepeat generating words until interrupted with ctrl+c\n"
    "  -v\tPrint version and exit\n"
    "  -vv\n"
    "    \tPrint version with details and exit\n";

// The whole usage text of a command started as name.
inline std::string CommandUsage(std::string_view name) {
  return "Usage of " + std::string(name) + ":\n" +
         std::string(kCommandUsageEntries);
}

}  // namespace harness
