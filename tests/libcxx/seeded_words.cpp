// Prints what pronix gives for seeded engines and for a table of shapes:
// the same bytes with every standard library, as compare.sh checks, and on
// every processor, as the cross test checks; and, asked for one thing,
// prints it for the Python module's tests to compare with, built in the
// tree and against the installed library by the package's as-installed
// test.
//
// Usage: seeded_words                 the seeded words of Word and
//                                     UniqueWords from standard engines,
//                                     EntropyBits and MinEntropyBits of a
//                                     table of shapes in %a, and
//                                     PhraseWords on each side of
//                                     boundaries, a line for each
//        seeded_words words N LETTERS DIGITS SEED
//                                     N words, one per line, of Word on
//                                     one std::mt19937_64(SEED)
//        seeded_words unique N LETTERS DIGITS SEED
//                                     UniqueWords on one, or its message
//                                     and status 1
//        seeded_words phrase BITS LETTERS DIGITS SEP SEED
//                                     Phrase on one std::mt19937_64(SEED),
//                                     or its message and status 1
//        seeded_words pool LETTERS DIGITS        PoolSize
//        seeded_words entropy LETTERS DIGITS     EntropyBits, exactly
//        seeded_words minentropy LETTERS DIGITS  MinEntropyBits, exactly
//        seeded_words shape                      Shape{}'s letters and digits
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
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

// EntropyBits and MinEntropyBits exactly, for every count of letters and
// the digits of any word a user asks for, and a few far past.
void PrintFigures() {
  std::vector<int> digits;
  for (int d = -1; d <= 22; ++d) digits.push_back(d);
  for (int d : {31, 64, 100, 1000, 65536, 1000000, INT_MAX}) {
    digits.push_back(d);
  }
  for (int letters = -1; letters <= 7; ++letters) {
    for (int d : digits) {
      const pronix::Shape shape{letters, d};
      std::printf("EntropyBits(Shape{%d, %d}): %a, MinEntropyBits: %a\n",
                  letters, d, pronix::EntropyBits(shape),
                  pronix::MinEntropyBits(shape));
    }
  }
}

// PhraseWords at bits on each side of a count's boundary: a count's
// product with the shape's MinEntropyBits on an x86-64 machine, where a
// product or a figure an ulp off would count a word more or less. The
// counts are 1, 2, 3, 4, 5, 7, 100, 10^6, 2^53, 10^18 and 2^64.
void PrintPhraseCounts() {
  struct Case {
    pronix::Shape shape;
    std::vector<double> bits;
  };
  const Case cases[] = {
      // log2(100), an ulp above MinEntropyBits(Shape{1, 1}): 2 words.
      {{1, 1}, {0x1.a934f0979a371p+2}},
      {{3, 2},
       {0x1.0891fb22ed689p+4, 0x1.0891fb22ed689p+5, 0x1.8cdaf8b4641cep+5,
        0x1.0891fb22ed689p+6, 0x1.4ab679eba8c2bp+6, 0x1.ceff777d1f77p+6,
        0x1.9d64186692f36p+10, 0x1.f8a0afc936621p+23, 0x1.0891fb22ed689p+57,
        0x1.caf4c9bf0741ap+63, 0x1.0891fb22ed689p+68}},
      {{1, 1},
       {0x1.a934f0979a37p+2, 0x1.a934f0979a37p+3, 0x1.3ee7b471b3a94p+4,
        0x1.a934f0979a37p+4, 0x1.09c1165ec0626p+5, 0x1.740e5284a6f02p+5,
        0x1.4c315bf6707bp+9, 0x1.958240c2544e2p+22, 0x1.a934f0979a37p+55,
        0x1.70cee0040935ep+62, 0x1.a934f0979a37p+66}},
      {{6, 0},
       {0x1.4a1ae32e59e98p+4, 0x1.4a1ae32e59e98p+5, 0x1.ef2854c586de4p+5,
        0x1.4a1ae32e59e98p+6, 0x1.9ca19bf9f063ep+6, 0x1.20d786c88eac5p+7,
        0x1.01e5017c363e7p+11, 0x1.3ad00c5020373p+24, 0x1.4a1ae32e59e98p+57,
        0x1.1e520a6e947d2p+64, 0x1.4a1ae32e59e98p+68}},
      {{0, 1},
       {0x1.a934f0979a371p+1, 0x1.a934f0979a371p+2, 0x1.3ee7b471b3a95p+3,
        0x1.a934f0979a371p+3, 0x1.09c1165ec0627p+4, 0x1.740e5284a6f03p+4,
        0x1.4c315bf6707bp+8, 0x1.958240c2544e3p+21, 0x1.a934f0979a371p+54,
        0x1.70cee0040935fp+61, 0x1.a934f0979a371p+65}},
      {{1, 0},
       {0x1.a934f0979a371p+1, 0x1.a934f0979a371p+2, 0x1.3ee7b471b3a95p+3,
        0x1.a934f0979a371p+3, 0x1.09c1165ec0627p+4, 0x1.740e5284a6f03p+4,
        0x1.4c315bf6707bp+8, 0x1.958240c2544e3p+21, 0x1.a934f0979a371p+54,
        0x1.70cee0040935fp+61, 0x1.a934f0979a371p+65}},
      {{2, 3},
       {0x1.17527b930c966p+4, 0x1.17527b930c966p+5, 0x1.a2fbb95c92e19p+5,
        0x1.17527b930c966p+6, 0x1.5d271a77cfbcp+6, 0x1.e8d0584156072p+6,
        0x1.b470e115c3aafp+10, 0x1.0a61e56188ad2p+24, 0x1.17527b930c966p+57,
        0x1.e48bf9682f308p+63, 0x1.17527b930c966p+68}},
      {{6, 4},
       {0x1.0f5aadbd13828p+5, 0x1.0f5aadbd13828p+6, 0x1.9708049b9d43cp+6,
        0x1.0f5aadbd13828p+7, 0x1.5331592c58632p+7, 0x1.dadeb00ae2246p+7,
        0x1.a7fdaf776e7bep+11, 0x1.02c89658a52f2p+25, 0x1.0f5aadbd13828p+58,
        0x1.d6b97a7099181p+64, 0x1.0f5aadbd13828p+69}},
      {{4, 12},
       {0x1.af661593d6d42p+5, 0x1.af661593d6d42p+6, 0x1.438c902ee11f2p+7,
        0x1.af661593d6d42p+7, 0x1.0d9fcd7c66449p+8, 0x1.797952e15bf9ap+8,
        0x1.5107c0db7fd5cp+12, 0x1.9b69f6ebf18c6p+25, 0x1.af661593d6d42p+58,
        0x1.762dc4cb5110cp+65, 0x1.af661593d6d42p+69}},
  };
  const double inf = HUGE_VAL;
  for (const Case& c : cases) {
    for (const double boundary : c.bits) {
      for (const double bits : {std::nextafter(boundary, -inf), boundary,
                                std::nextafter(boundary, inf)}) {
        std::uint64_t count = 0;
        const pronix::base::Error err =
            pronix::PhraseWords(bits, c.shape, &count);
        std::printf("PhraseWords(%a, Shape{%d, %d}): ", bits, c.shape.letters,
                    c.shape.digits);
        if (err.ok()) {
          std::printf("%llu\n", static_cast<unsigned long long>(count));
        } else {
          std::printf("%s\n", err.message().c_str());
        }
      }
    }
  }
}

std::uint64_t Number(const char* s) { return std::strtoull(s, nullptr, 10); }

int Usage() {
  std::fputs(
      "usage: seeded_words\n"
      "       seeded_words words|unique N LETTERS DIGITS SEED\n"
      "       seeded_words phrase BITS LETTERS DIGITS SEP SEED\n"
      "       seeded_words pool|entropy|minentropy LETTERS DIGITS\n"
      "       seeded_words shape\n",
      stderr);
  return 2;
}

// One thing, as the Python module's tests ask for it.
int PrintOne(int argc, char** argv) {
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return PrintOne(argc, argv);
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
  PrintFigures();
  PrintPhraseCounts();
  return ok ? 0 : 1;
}
