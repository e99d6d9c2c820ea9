/*
 * Binds each option straight to the caller's variable, so parsing the set fills those variables,
 * which must outlive it.
 */
#include "cmd/pronix/options.hpp"

namespace pronix::command {

void AddWordOptions(flag::FlagSet& set, std::int64_t* letters,
                    std::int64_t* digits, bool* repeat) {
  set.Int64(letters, "p", "number of letters starting the word");
  set.Int64(digits, "d", "number of digits after prefix");
  set.Bool(repeat, "r",
           "repeat generating words until interrupted with ctrl+c");
}

}  // namespace pronix::command
