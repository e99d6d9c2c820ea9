// A program whose global initialiser makes a word with New() and which
// writes it to standard output, for new_at_start_up_test.cmake: the
// library seeds the source before any initialiser of the program's own
// runs, so that the word differs from run to run.
#include <unistd.h>

#include <string>

#include "pronix/pronix.hpp"

namespace {

// Eighteen characters: two runs give the same word by chance with odds
// below 2^-60.
const std::string word = [] {
  pronix::PrefixLength = 6;
  pronix::DigitLength = 12;
  return pronix::New();
}();

}  // namespace

int main() {
  return write(STDOUT_FILENO, word.data(), word.size()) ==
                 static_cast<ssize_t>(word.size())
             ? 0
             : 1;
}
