// The command's own options, -p, -d and -r, registered once for the
// command and for the tests, the fuzzer and the benchmark that parse its
// command line on a set of their own.
#pragma once

#include <cstdint>

#include "pronix/flag.hpp"

namespace pronix::command {

// Registers -p, -d and -r on set, bound to letters, digits and repeat, in
// the order the command registers them after imprex's -v and -vv.
void AddWordOptions(flag::FlagSet& set, std::int64_t* letters,
                    std::int64_t* digits, bool* repeat);

}  // namespace pronix::command
