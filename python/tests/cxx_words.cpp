// What the C++ library gives for a shape, for the Python tests to compare
// with: built in the tree, and against the installed library by the
// package's as-installed test.
//
// Usage: cxx_words words N LETTERS DIGITS SEED   N words, one per line, of
//                                                 Word on one
//                                                 std::mt19937_64(SEED)
//        cxx_words unique N LETTERS DIGITS SEED  UniqueWords on one, or
//                                                 its message and status 1
//        cxx_words phrase BITS LETTERS DIGITS SEP SEED
//                                                 Phrase on one
//                                                 std::mt19937_64(SEED), or
//                                                 its message and status 1
//        cxx_words pool LETTERS DIGITS            PoolSize
//        cxx_words entropy LETTERS DIGITS         EntropyBits, exactly
//        cxx_words minentropy LETTERS DIGITS      MinEntropyBits, exactly
//        cxx_words shape                          Shape{}'s letters and digits
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pronix/pronix.hpp"

namespace {

std::uint64_t Number(const char* s) { return std::strtoull(s, nullptr, 10); }

int Usage() {
  std::fputs(
      "usage: cxx_words words|unique N LETTERS DIGITS SEED\n"
      "       cxx_words phrase BITS LETTERS DIGITS SEP SEED\n"
      "       cxx_words pool|entropy|minentropy LETTERS DIGITS\n"
      "       cxx_words shape\n",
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
  if (what == "unique" && argc == 6) {
    const pronix::Shape shape{std::atoi(argv[3]), std::atoi(argv[4])};
    std::vector<std::string> words;
    const pronix::base::Error error = pronix::UniqueWords(
        shape, Number(argv[2]), std::mt19937_64(Number(argv[5])), &words);
    if (!error.ok()) {
      std::printf("%s\n", error.message().c_str());
      return 1;
    }
    for (const std::string& w : words) std::printf("%s\n", w.c_str());
    return 0;
  }
  if (what == "phrase" && argc == 7) {
    const pronix::Shape shape{std::atoi(argv[3]), std::atoi(argv[4])};
    std::string phrase;
    const pronix::base::Error error =
        pronix::Phrase(std::strtod(argv[2], nullptr), shape, argv[5],
                       std::mt19937_64(Number(argv[6])), &phrase);
    std::printf("%s\n", error.ok() ? phrase.c_str() : error.message().c_str());
    return error.ok() ? 0 : 1;
  }
  if (what == "pool" && argc == 4) {
    const pronix::Shape shape{std::atoi(argv[2]), std::atoi(argv[3])};
    std::printf("%llu\n",
                static_cast<unsigned long long>(pronix::PoolSize(shape)));
    return 0;
  }
  if (what == "entropy" && argc == 4) {
    const pronix::Shape shape{std::atoi(argv[2]), std::atoi(argv[3])};
    std::printf("%.17g\n", pronix::EntropyBits(shape));
    return 0;
  }
  if (what == "minentropy" && argc == 4) {
    const pronix::Shape shape{std::atoi(argv[2]), std::atoi(argv[3])};
    std::printf("%.17g\n", pronix::MinEntropyBits(shape));
    return 0;
  }
  if (what == "shape" && argc == 2) {
    const pronix::Shape shape{};
    std::printf("%d %d\n", shape.letters, shape.digits);
    return 0;
  }
  return Usage();
}
