// The command's five options as the tests, the fuzzer and the benchmark
// rebuild them on a set of their own: the registrations in the command's
// order and the usage text they give. Header only, so that the fuzzer and
// the benchmark, built without the tests, can use it too.
#pragma once

#include <cstdint>
#include <pronix/flag.hpp>
#include <string>
#include <string_view>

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

// Registers the five options on set, bound to v, in the command's order or
// in the reverse one.
inline void AddCommandOptions(flag::FlagSet& set, CommandValues& v,
                              bool reversed = false) {
  const auto add = [&](int i) {
    switch (i) {
      case 0:
        return set.Bool(&v.show, "v", "Print version and exit");
      case 1:
        return set.Bool(&v.verbose, "vv",
                        "Print version with details and exit");
      case 2:
        return set.Int64(&v.prefix, "p", "number of letters starting the word");
      case 3:
        return set.Int64(&v.digits, "d", "number of digits after prefix");
      default:
        return set.Bool(
            &v.repeat, "r",
            "repeat generating words until interrupted with ctrl+c");
    }
  };
  for (int i = 0; i < 5; ++i) add(reversed ? 4 - i : i);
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
