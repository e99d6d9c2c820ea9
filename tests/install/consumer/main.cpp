// Writes one default word to standard output; -v and -vv print the build
// record that imprex_add_build_unit stamped in.
#include <cstdio>
#include <pronix/flag.hpp>
#include <pronix/imprex.hpp>
#include <pronix/pronix.hpp>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  flag::FlagSet& flags = flag::CommandLine();
  flags.SetName(argv[0]);
  imprex::InitFlags();
  flags.Parse(std::vector<std::string_view>(argv + 1, argv + argc));
  imprex::AsFlagged();
  std::fputs(pronix::New().c_str(), stdout);
  return 0;
}
