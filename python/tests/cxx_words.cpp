// What the C++ library gives for a shape, for the Python tests to compare
// with: built in the tree, and against the installed library by the
// package's as-installed test.
//
// Usage: cxx_words words N LETTERS DIGITS SEED   N words, one per line, of
//                                                 Word on one engine(SEED)
//        cxx_words entropy LETTERS DIGITS         EntropyBits, exactly
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "pronix/pronix.hpp"

namespace {

std::uint64_t Number(const char* s) { return std::strtoull(s, nullptr, 10); }

int Usage() {
  std::fputs(
      "usage: cxx_words words N LETTERS DIGITS SEED | entropy LETTERS "
      "DIGITS\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view what = argv[1];
  if (what == "words" && argc == 6) {
    const pronix::Shape shape{std::atoi(argv[3]), std::atoi(argv[4])};
    std::mt19937_64 engine(Number(argv[5]));
    for (std::uint64_t i = 0, n = Number(argv[2]); i < n; ++i) {
      std::printf("%s\n", pronix::Word(shape, engine).c_str());
    }
    return 0;
  }
  if (what == "entropy" && argc == 4) {
    const pronix::Shape shape{std::atoi(argv[2]), std::atoi(argv[3])};
    std::printf("%.17g\n", pronix::EntropyBits(shape));
    return 0;
  }
  return Usage();
}
