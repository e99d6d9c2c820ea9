// Prints, a line for each, the words that seeded engines of the standard
// library give through pronix::Word and pronix::UniqueWords: the same
// bytes with every standard library, as compare.sh checks.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "pronix/pronix.hpp"

namespace {

template <typename Engine>
void PrintWords(const char* name, pronix::Shape shape, Engine engine,
                int count) {
  std::printf("Word(Shape{%d, %d}, %s) x %d:", shape.letters, shape.digits,
              name, count);
  for (int i = 0; i < count; ++i) {
    std::printf(" %s", pronix::Word(shape, engine).c_str());
  }
  std::printf("\n");
}

template <typename Engine>
bool PrintBatch(const char* name, pronix::Shape shape, std::uint64_t n,
                Engine engine) {
  std::vector<std::string> words;
  const pronix::base::Error err = pronix::UniqueWords(shape, n, engine, &words);
  if (!err.ok()) {
    std::fprintf(stderr, "seeded_words: %s\n", err.message().c_str());
    return false;
  }
  std::printf("UniqueWords(Shape{%d, %d}, %llu, %s):", shape.letters,
              shape.digits, static_cast<unsigned long long>(n), name);
  for (const std::string& w : words) std::printf(" %s", w.c_str());
  std::printf("\n");
  return true;
}

}  // namespace

int main() {
  PrintWords("std::mt19937_64(42)", pronix::Shape{6, 4}, std::mt19937_64(42),
             5);
  PrintWords("std::mt19937_64(1)", pronix::Shape{}, std::mt19937_64(1), 200);
  PrintWords("std::mt19937(42)", pronix::Shape{}, std::mt19937(42), 200);
  PrintWords("std::minstd_rand(42)", pronix::Shape{3, 2}, std::minstd_rand(42),
             100);
  PrintWords("std::ranlux24(42)", pronix::Shape{6, 1}, std::ranlux24(42), 100);
  PrintWords("std::knuth_b(42)", pronix::Shape{2, 3}, std::knuth_b(42), 100);
  std::seed_seq seq{1, 2, 3};
  PrintWords("std::mt19937_64(seed_seq{1, 2, 3})", pronix::Shape{9, 12},
             std::mt19937_64(seq), 50);
  const bool ok =
      PrintBatch("std::mt19937_64(42)", pronix::Shape{}, 5,
                 std::mt19937_64(42)) &&
      PrintBatch("std::mt19937(7)", pronix::Shape{1, 0}, 23, std::mt19937(7)) &&
      PrintBatch("std::mt19937_64(42)", pronix::Shape{0, 20}, 2,
                 std::mt19937_64(42)) &&
      PrintBatch("std::mt19937_64(3)", pronix::Shape{6, 4}, 100,
                 std::mt19937_64(3));
  return ok ? 0 : 1;
}
