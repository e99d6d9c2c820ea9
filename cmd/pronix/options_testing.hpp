// The command's five options on a set of the tests', the fuzzer's or the
// benchmark's own, registered by the command's and imprex's own functions,
// and the usage text the tests expect of them. Header only, so that the
// fuzzer and the benchmark, built without the tests, can use it too: the
// target pronix_command_options_testing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmd/pronix/options.hpp"
#include "imprex/internal.hpp"
#include "pronix/flag.hpp"

namespace harness {

// The variables the five options are bound to, with the command's
// defaults.
struct CommandValues {
  bool show = false;        // -v
  bool verbose = false;     // -vv
  std::int64_t prefix = 3;  // -p
  std::int64_t digits = 2;  // -d
  bool repeat = false;      // -r
  bool operator==(const CommandValues&) const = default;
};

// Registers imprex's -v and -vv on set, bound to v.
inline void AddVersionOptions(pronix::flag::FlagSet& set, CommandValues& v) {
  imprex::internal::AddVersionFlags(set, &v.show, &v.verbose);
}

// Registers the command's -p, -d and -r on set, bound to v.
inline void AddWordOptions(pronix::flag::FlagSet& set, CommandValues& v) {
  pronix::command::AddWordOptions(set, &v.prefix, &v.digits, &v.repeat);
}

// Registers the five options on set, bound to v, in the command's order.
inline void AddCommandOptions(pronix::flag::FlagSet& set, CommandValues& v) {
  AddVersionOptions(set, v);
  AddWordOptions(set, v);
}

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
