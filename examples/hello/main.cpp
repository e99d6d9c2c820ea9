// Prints a word of six letters and a digit, the entropy of pronix's
// default shape, and a word from hello's own shared library; -v and -vv
// print the version in hello's CHANGELOG.md and the source revision.
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "greeting.hpp"
#include "pronix/flag.hpp"
#include "pronix/imprex.hpp"
#include "pronix/pronix.hpp"

int main(int argc, char** argv) {
  pronix::flag::CommandLine().SetName(argv[0]);
  imprex::InitFlags();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // Exits with status 2 on a bad command line, so returns only success.
  static_cast<void>(pronix::flag::CommandLine().Parse(args));
  imprex::AsFlagged();
  std::random_device rd;
  std::printf("%s %.2f\n", pronix::Word(pronix::Shape{6, 1}, rd).c_str(),
              pronix::EntropyBits(pronix::Shape{}));
  std::printf("%s\n", hello::Greeting().c_str());
  return 0;
}
